// The small pictures' pool: zeroed, separate pictures on large-page blocks, memory given back
// and found again, and an overrun still caught by AddressSanitizer.
#include "platform/picture_pool.h"
#include "raster_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using plat::raster::PicturePool;
using namespace rastertest;

bool AllZero(const std::uint8_t* p, std::size_t n) {
    return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

TEST(PicturePool, PicturesAreZeroedSeparateAndOnAlignedBlocks) {
    PicturePool pool;
    std::vector<std::pair<std::uint8_t*, std::size_t>> pictures;
    // Odd sizes, one picture of the largest size, more than one block's worth in all.
    for (const std::size_t bytes :
         {std::size_t{1}, std::size_t{63}, std::size_t{4000}, PicturePool::kLargestPicture, std::size_t{500'000},
          std::size_t{300'000}, std::size_t{500'000}, std::size_t{500'000}, std::size_t{7}}) {
        std::uint8_t* p = pool.Allocate(bytes);
        ASSERT_NE(p, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u) << bytes;
        EXPECT_TRUE(AllZero(p, bytes)) << bytes;
        std::memset(p, 0xA5, bytes);
        pictures.emplace_back(p, bytes);
    }
    EXPECT_GE(pool.BlockCount(), 2u);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto [p, n] = pictures[i];
        EXPECT_TRUE(std::all_of(p, p + n, [](std::uint8_t b) { return b == 0xA5; }))
            << "picture " << i << " was written over";
        for (std::size_t j = i + 1; j < pictures.size(); ++j) {
            const auto [q, m] = pictures[j];
            EXPECT_TRUE(p + n <= q || q + m <= p) << i << " and " << j << " overlap";
        }
        // A picture lies in one block, so one large page serves all of it.
        const auto first = reinterpret_cast<std::uintptr_t>(p) / PicturePool::kBlockBytes;
        const auto last = (reinterpret_cast<std::uintptr_t>(p) + n - 1) / PicturePool::kBlockBytes;
        EXPECT_EQ(first, last) << "picture " << i << " crosses a block";
    }
    for (const auto& [p, n] : pictures) pool.Free(p, n);
}

TEST(PicturePool, TooLargeOrEmptyPicturesAreLeftToMalloc) {
    PicturePool pool;
    EXPECT_EQ(pool.Allocate(0), nullptr);
    EXPECT_EQ(pool.Allocate(PicturePool::kLargestPicture + 1), nullptr);
    EXPECT_EQ(pool.BlockCount(), 0u);
}

TEST(PicturePool, FreedMemoryJoinsUpIsZeroedAgainAndEmptyBlocksGoBack) {
    PicturePool pool;
    // Fill three blocks with small pictures, then free every other one: the holes are too small
    // for the largest picture, which needs a block of its own until the neighbours go too.
    std::vector<std::uint8_t*> small;
    constexpr std::size_t kSmall = 64 * 1024 - 64;
    for (int i = 0; i < 3 * static_cast<int>(PicturePool::kBlockBytes / (64 * 1024)); ++i) {
        small.push_back(pool.Allocate(kSmall));
        ASSERT_NE(small.back(), nullptr);
        std::memset(small.back(), 0xFF, kSmall);
    }
    const std::size_t filled = pool.BlockCount();
    EXPECT_GE(filled, 3u);
    for (std::size_t i = 0; i < small.size(); i += 2) pool.Free(small[i], kSmall);
    std::uint8_t* large = pool.Allocate(PicturePool::kLargestPicture);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(pool.BlockCount(), filled + 1);
    pool.Free(large, PicturePool::kLargestPicture);
    EXPECT_EQ(pool.BlockCount(), filled);

    for (std::size_t i = 1; i < small.size(); i += 2) pool.Free(small[i], kSmall);
    EXPECT_EQ(pool.BlockCount(), 1u);  // one block kept for the next picture
    // The freed ranges joined: the largest picture fits again without a new block, zeroed.
    large = pool.Allocate(PicturePool::kLargestPicture);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(pool.BlockCount(), 1u);
    EXPECT_TRUE(AllZero(large, PicturePool::kLargestPicture));
    pool.Free(large, PicturePool::kLargestPicture);
}

TEST(PicturePool, BitmapsDrawAndReadBackWhereverTheirMemoryComesFrom) {
    // Either side of the pool's limit (600 x 300 x 4 bytes is malloc's), made, drawn on and read
    // back through the raster.
    for (const int width : {3, 300, 600}) {
        Canvas c(width, 300, 32);
        EXPECT_GE(PicturePool::Shared().BlockCount(), 1u) << "the raster's small bitmaps come from the pool";
        const HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
        const RECT all{0, 0, width, 300};
        ASSERT_TRUE(FillRect(c.dc, &all, brush));
        EXPECT_EQ(GetPixel(c.dc, width - 1, 299), RGB(10, 20, 30)) << width;
        EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(10, 20, 30)) << width;
        DeleteObject(brush);
    }
}

#ifdef YOV_POOL_ASAN
TEST(PicturePoolDeathTest, AnOverrunOutOfAPictureIsReported) {
    PicturePool pool;
    std::uint8_t* first = pool.Allocate(100);
    std::uint8_t* second = pool.Allocate(100);
    ASSERT_NE(second, nullptr);
    volatile std::uint8_t* p = first;
    EXPECT_DEATH(p[100] = 1, "use-after-poison");
    pool.Free(first, 100);
    EXPECT_DEATH(p[0] = 1, "use-after-poison");
    pool.Free(second, 100);
}
#endif

}  // namespace
