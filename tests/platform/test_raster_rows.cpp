// The vector row loops against the plain ones, pixel for pixel, on rows of every short width,
// at every start within a vector, with sources of exactly the bytes a row reads (so that the
// address sanitizer sees any read past them) and guard pixels around each destination row.
#include "platform/raster_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using plat::raster::FastOp;
using plat::raster::RowKernels;
using plat::raster::RowKernelsAt;
using plat::raster::RowLevel;

constexpr int kGuard = 9;  // pixels on either side of a destination row, which no loop may touch
constexpr int kWidths = 70;

struct Level {
    const char* name;
    RowLevel level;
};
const Level kVectorLevels[] = {{"16-byte", RowLevel::Vector16}, {"32-byte", RowLevel::Vector32}};

const FastOp kOps[] = {FastOp::Copy, FastOp::And, FastOp::Or, FastOp::Xor, FastOp::AndNot};

const RowKernels& Plain() { return *RowKernelsAt(RowLevel::Plain); }

std::vector<std::uint8_t> RandomBytes(std::mt19937& rng, std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::uint8_t& b : v) {
        b = static_cast<std::uint8_t>(rng());
    }
    return v;
}

// A destination row of n pixels at a byte offset, between guards, run once by the plain loop
// and once by the vector loop; run(kernels, row) draws into the row.
template <class Run>
void CompareRows(const char* what, int n, int offset, std::mt19937& rng, Run run) {
    const std::size_t bytes = static_cast<std::size_t>(kGuard * 2 + n) * 4 + static_cast<std::size_t>(offset);
    const std::vector<std::uint8_t> start = RandomBytes(rng, bytes);
    std::vector<std::uint8_t> plain = start;
    run(Plain(), plain.data() + offset + kGuard * 4);
    for (const Level& level : kVectorLevels) {
        const RowKernels* kernels = RowKernelsAt(level.level);
        if (kernels == nullptr) {
            continue;
        }
        std::vector<std::uint8_t> vector = start;
        run(*kernels, vector.data() + offset + kGuard * 4);
        ASSERT_EQ(vector, plain) << level.name << " " << what << ", " << n << " pixels at byte offset " << offset;
    }
}

TEST(RasterRows, CombineMatchesThePlainLoop) {
    std::mt19937 rng(31);
    for (const FastOp op : kOps) {
        for (int n = 0; n <= kWidths; ++n) {
            for (const int offset : {0, 4, 8, 12, 1, 3}) {
                // The source, as long as the row, starts elsewhere within a vector.
                const int sourceOffset = static_cast<int>(rng() % 32);
                std::vector<std::uint8_t> source = RandomBytes(rng, static_cast<std::size_t>(n) * 4 + 32);
                const std::uint8_t* s = source.data() + sourceOffset;
                CompareRows("combine", n, offset, rng,
                            [&](const RowKernels& k, std::uint8_t* d) { k.combine(op, d, s, n); });
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

TEST(RasterRows, CombineOntoTheSamePixels) {
    std::mt19937 rng(32);
    for (const FastOp op : kOps) {
        for (int n = 0; n <= kWidths; ++n) {
            CompareRows("combine in place", n, 4, rng,
                        [&](const RowKernels& k, std::uint8_t* d) { k.combine(op, d, d, n); });
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(RasterRows, MirroredCombineMatchesThePlainLoop) {
    std::mt19937 rng(33);
    for (const FastOp op : kOps) {
        for (int n = 0; n <= kWidths; ++n) {
            for (const int offset : {0, 4, 12, 2}) {
                // Exactly the n source pixels, read from the last one leftwards.
                std::vector<std::uint8_t> source = RandomBytes(rng, static_cast<std::size_t>(n) * 4);
                const std::uint8_t* s = n > 0 ? source.data() + (n - 1) * 4 : source.data();
                CompareRows("mirrored combine", n, offset, rng,
                            [&](const RowKernels& k, std::uint8_t* d) { k.combineMirrored(op, d, s, n); });
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

// Every bit pattern in the first and the last byte of a mask row, at every bit phase, for the
// mask alone and for the masked copy of a picture.
TEST(RasterRows, MonoCombineMatchesThePlainLoopForEveryEdgeByte) {
    std::mt19937 rng(34);
    for (const FastOp op : kOps) {
        for (int x = 0; x < 8; ++x) {
            for (const int n : {1, 5, 8, 9, 15, 16, 17, 24, 31, 33, 40, 67}) {
                const int last = (x + n - 1) / 8;
                for (int pattern = 0; pattern < 256; ++pattern) {
                    std::vector<std::uint8_t> bits = RandomBytes(rng, static_cast<std::size_t>(last + 1));
                    bits.front() = static_cast<std::uint8_t>(pattern);
                    bits.back() = static_cast<std::uint8_t>(pattern * 37 + 11);
                    // The mask's colours keep random fourth bytes, which no result may show.
                    const std::uint32_t zero = static_cast<std::uint32_t>(rng());
                    const std::uint32_t one = pattern % 3 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rng());
                    CompareRows("mono combine", n, 4 * (pattern % 5), rng, [&](const RowKernels& k, std::uint8_t* d) {
                        k.combineMono(op, d, bits.data(), x, n, zero, one);
                    });
                    if (op == FastOp::AndNot) {
                        const std::vector<std::uint8_t> picture = RandomBytes(rng, static_cast<std::size_t>(n) * 4);
                        CompareRows("masked paint", n, 4 * (pattern % 3), rng,
                                    [&](const RowKernels& k, std::uint8_t* d) {
                                        k.maskedPaint(d, picture.data(), bits.data(), x, n, zero, one);
                                    });
                    }
                    if (HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

TEST(RasterRows, MonoCombineAtEveryStartAndWidth) {
    std::mt19937 rng(35);
    for (const FastOp op : {FastOp::AndNot, FastOp::And, FastOp::Copy}) {
        for (int x = 0; x < 24; ++x) {
            for (int n = 0; n <= kWidths; ++n) {
                const std::vector<std::uint8_t> bits = RandomBytes(rng, static_cast<std::size_t>((x + n + 7) / 8));
                CompareRows("mono combine", n, 0, rng, [&](const RowKernels& k, std::uint8_t* d) {
                    k.combineMono(op, d, bits.data(), x, n, 0x000000u, 0xFFFFFFu);
                });
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

// The key at every position of rows of every short width, in sources whose fourth bytes are
// random (the key is compared with the colour alone).
TEST(RasterRows, KeyCopyMatchesThePlainLoopWithTheKeyAnywhere) {
    std::mt19937 rng(36);
    const std::uint32_t key = 0x00F300F3u;
    for (int n = 1; n <= 40; ++n) {
        for (int at = 0; at < n; ++at) {
            for (const int offset : {0, 4, 8, 1}) {
                std::vector<std::uint8_t> source = RandomBytes(rng, static_cast<std::size_t>(n) * 4);
                const std::uint32_t keyed = key | (static_cast<std::uint32_t>(rng()) << 24);
                std::memcpy(source.data() + at * 4, &keyed, 4);
                // More keys, and near-keys that differ in one colour bit, elsewhere.
                for (int i = 0; i < n; ++i) {
                    const unsigned pick = rng() % 4;
                    if (i != at && pick < 2) {
                        const std::uint32_t v = (pick == 0 ? key : key ^ (1u << (rng() % 24))) | (rng() & 0xFF000000u);
                        std::memcpy(source.data() + i * 4, &v, 4);
                    }
                }
                CompareRows("key copy", n, offset, rng,
                            [&](const RowKernels& k, std::uint8_t* d) { k.keyCopy(d, source.data(), n, key); });
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

TEST(RasterRows, PlainLoopsFollowTheirDefinition) {
    // The reference itself, on one row against the formulas of the header.
    const std::uint32_t d[4] = {0xAA123456u, 0x00FFFFFFu, 0x01000000u, 0x00F300F3u};
    const std::uint32_t s[4] = {0x55F0F0F0u, 0x00000000u, 0xFF00FF00u, 0x00F300F3u};
    struct Case {
        FastOp op;
        std::uint32_t expected[4];
    };
    const Case cases[] = {
        {FastOp::Copy, {0xF0F0F0u, 0x000000u, 0x00FF00u, 0xF300F3u}},
        {FastOp::And, {0x103050u, 0x000000u, 0x000000u, 0xF300F3u}},
        {FastOp::Or, {0xF2F4F6u, 0xFFFFFFu, 0x00FF00u, 0xF300F3u}},
        {FastOp::Xor, {0xE2C4A6u, 0xFFFFFFu, 0x00FF00u, 0x000000u}},
        {FastOp::AndNot, {0x020406u, 0xFFFFFFu, 0x000000u, 0x000000u}},
    };
    for (const Case& c : cases) {
        std::uint32_t out[4];
        std::memcpy(out, d, sizeof out);
        Plain().combine(c.op, reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<const std::uint8_t*>(s), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(out[i], c.expected[i]) << static_cast<int>(c.op) << " pixel " << i;
        }
    }
    std::uint32_t mirrored[4] = {};
    Plain().combineMirrored(FastOp::Copy, reinterpret_cast<std::uint8_t*>(mirrored),
                            reinterpret_cast<const std::uint8_t*>(s + 3), 4);
    EXPECT_EQ(mirrored[0], 0xF300F3u);
    EXPECT_EQ(mirrored[3], 0xF0F0F0u);
    std::uint32_t masked[4] = {0x111111u, 0x222222u, 0x333333u, 0x444444u};
    const std::uint8_t bits[1] = {0x50};  // pixels 1 and 3 of a row starting at bit 0
    Plain().combineMono(FastOp::AndNot, reinterpret_cast<std::uint8_t*>(masked), bits, 0, 4, 0x000000u, 0xFFFFFFu);
    EXPECT_EQ(masked[0], 0x111111u);
    EXPECT_EQ(masked[1], 0u);
    EXPECT_EQ(masked[3], 0u);
    std::uint32_t painted[4] = {0x111111u, 0x222222u, 0x333333u, 0x444444u};
    Plain().maskedPaint(reinterpret_cast<std::uint8_t*>(painted), reinterpret_cast<const std::uint8_t*>(s), bits, 0, 4,
                        0x000000u, 0xFFFFFFu);
    EXPECT_EQ(painted[0], 0x111111u | 0xF0F0F0u);
    EXPECT_EQ(painted[1], 0x000000u);
    EXPECT_EQ(painted[2], 0x333333u | 0x00FF00u);
    EXPECT_EQ(painted[3], 0xF300F3u);
    std::uint32_t keyed[4] = {1, 2, 3, 4};
    Plain().keyCopy(reinterpret_cast<std::uint8_t*>(keyed), reinterpret_cast<const std::uint8_t*>(s), 4, 0xF300F3u);
    EXPECT_EQ(keyed[0], 0xF0F0F0u);
    EXPECT_EQ(keyed[3], 4u);
}

std::string LevelAsked() {
    const char* name = std::getenv("YOV_TEST_ROW_LEVEL");
    return name == nullptr ? std::string() : std::string(name);
}

// With YOV_TEST_ROW_LEVEL set (plain, vector16), the raster tests of this program draw with
// the loops of that level: CTest runs them so once per level, and holds each to the same
// expectations.
class RowLevelFromEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string level = LevelAsked();
        if (level.empty()) {
            return;
        }
        const RowLevel chosen = level == "plain" ? RowLevel::Plain : RowLevel::Vector16;
        ASSERT_TRUE(level == "plain" || level == "vector16") << "YOV_TEST_ROW_LEVEL=" << level;
        ASSERT_TRUE(plat::raster::UseRowLevel(chosen));
    }
};
[[maybe_unused]] const auto* const g_rowLevel = ::testing::AddGlobalTestEnvironment(new RowLevelFromEnvironment);

TEST(RasterRows, TheChosenLevelIsInUse) {
    const std::string level = LevelAsked();
    const RowLevel expected = level.empty()      ? plat::raster::BestRowLevel()
                              : level == "plain" ? RowLevel::Plain
                                                 : RowLevel::Vector16;
    EXPECT_EQ(plat::raster::CurrentRowLevel(), expected);
    EXPECT_EQ(&plat::raster::Rows(), RowKernelsAt(expected));
}

}  // namespace
