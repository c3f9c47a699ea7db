// Memory for the small pictures (vehicles, masks, labels), kept together in 2 MiB blocks that
// the kernel is asked to back with large pages. A frame reads from a hundred such pictures; from
// malloc's heap each one's rows lie on 4 KiB pages of their own, and every page costs the
// processor a page walk, two tables deep on a virtual machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

// Under AddressSanitizer the pool poisons its free ranges and a strip after each picture, so an
// overrun out of a picture is reported as one out of malloc's memory would be.
#if defined(__SANITIZE_ADDRESS__)
#define YOV_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YOV_POOL_ASAN 1
#endif
#endif

namespace plat::raster {

class PicturePool {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
    // Larger pictures take malloc's memory: a block holds at least four of the largest.
    static constexpr std::size_t kLargestPicture = kBlockBytes / 4;

    PicturePool() = default;
    PicturePool(const PicturePool&) = delete;
    PicturePool& operator=(const PicturePool&) = delete;
    ~PicturePool();

    // Zeroed memory of at least `bytes`, aligned to a cache line; null when the picture is
    // larger than kLargestPicture or the system gave no block.
    std::uint8_t* Allocate(std::size_t bytes);
    // Gives back what Allocate returned for the same `bytes`.
    void Free(std::uint8_t* memory, std::size_t bytes) noexcept;

    // Blocks the pool holds from the system, for tests and figures.
    std::size_t BlockCount() const;

    // The pool the raster's bitmaps come from.
    static PicturePool& Shared();

private:
    std::uintptr_t AddBlock();  // the new block's start, 0 when the system gave none
    void ReleaseBlockIfEmpty(std::uintptr_t start, std::size_t length);

    mutable std::mutex lock_;
    std::map<std::uintptr_t, std::size_t> free_;  // start -> length; two never adjoin in one block
    std::size_t blocks_ = 0;                      // held from the system
};

}  // namespace plat::raster
