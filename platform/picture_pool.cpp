// A first-fit pool over 2 MiB-aligned blocks. Pictures are made when a stock file is read or the
// cache takes one in, a few hundred at most, so a map of the free ranges is fast enough; it is
// kept apart from the pixels, so a drawing that overruns a picture cannot corrupt the pool.
#include "platform/picture_pool.h"

#include <cstring>
#include <iterator>
#include <new>

#include <sys/mman.h>

#ifdef YOV_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace plat::raster {

namespace {
constexpr std::size_t kAlign = 64;

#ifdef YOV_POOL_ASAN
constexpr std::size_t kRedZone = kAlign;
void Poison(std::uintptr_t start, std::size_t length) {
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<void*>(start), length);
}
void Unpoison(std::uintptr_t start, std::size_t length) {
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(start), length);
}
#else
constexpr std::size_t kRedZone = 0;
void Poison(std::uintptr_t, std::size_t) {}
void Unpoison(std::uintptr_t, std::size_t) {}
#endif

std::size_t Footprint(std::size_t bytes) { return (bytes + kRedZone + kAlign - 1) & ~(kAlign - 1); }

std::uintptr_t BlockOf(std::uintptr_t address) { return address & ~(PicturePool::kBlockBytes - 1); }
}  // namespace

// Only the blocks wholly free go back: a block still holding a picture stays mapped under it.
PicturePool::~PicturePool() {
    for (const auto& [start, length] : free_) {
        if (length != kBlockBytes) continue;
        Unpoison(start, kBlockBytes);
        ::munmap(reinterpret_cast<void*>(start), kBlockBytes);
    }
}

PicturePool& PicturePool::Shared() {
    // Never destroyed: bitmaps held by other statics may be freed after it would have been.
    static auto* pool = new PicturePool;
    return *pool;
}

std::size_t PicturePool::BlockCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return blocks_;
}

// A block aligned to its size, so the kernel can back it with one large page: twice the size
// is mapped and the ends cut off.
std::uintptr_t PicturePool::AddBlock() {
    void* mapped = ::mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return 0;
    const auto raw = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (raw + kBlockBytes - 1) & ~(kBlockBytes - 1);
    if (start > raw) ::munmap(mapped, start - raw);
    if (const std::uintptr_t end = raw + 2 * kBlockBytes; end > start + kBlockBytes) {
        ::munmap(reinterpret_cast<void*>(start + kBlockBytes), end - (start + kBlockBytes));
    }
    // Only a hint: a kernel with large pages off gives 4 KiB pages, and the pool still works.
    ::madvise(reinterpret_cast<void*>(start), kBlockBytes, MADV_HUGEPAGE);
    Poison(start, kBlockBytes);
    try {
        free_.emplace(start, kBlockBytes);
    } catch (const std::bad_alloc&) {
        Unpoison(start, kBlockBytes);
        ::munmap(reinterpret_cast<void*>(start), kBlockBytes);
        return 0;
    }
    ++blocks_;
    return start;
}

std::uint8_t* PicturePool::Allocate(std::size_t bytes) {
    if (bytes == 0 || bytes > kLargestPicture) return nullptr;
    const std::size_t need = Footprint(bytes);
    std::lock_guard<std::mutex> guard(lock_);
    auto it = free_.begin();
    while (it != free_.end() && it->second < need) ++it;
    if (it == free_.end()) {
        const std::uintptr_t block = AddBlock();
        if (block == 0) return nullptr;
        it = free_.find(block);
    }
    const std::uintptr_t start = it->first;
    if (it->second == need) {
        free_.erase(it);
    } else {
        // The rest of the range keeps its node: nothing here allocates, so nothing can throw.
        auto rest = free_.extract(it);
        rest.key() = start + need;
        rest.mapped() -= need;
        free_.insert(std::move(rest));
    }
    Unpoison(start, bytes);
    auto* memory = reinterpret_cast<std::uint8_t*>(start);
    std::memset(memory, 0, bytes);
    return memory;
}

void PicturePool::Free(std::uint8_t* memory, std::size_t bytes) noexcept {
    if (memory == nullptr) return;
    auto start = reinterpret_cast<std::uintptr_t>(memory);
    std::size_t length = Footprint(bytes);
    Poison(start, length);
    std::lock_guard<std::mutex> guard(lock_);
    // Join the free ranges on either side that lie in the same block, in their own nodes.
    const auto next = free_.lower_bound(start);
    const bool joinsNext =
        next != free_.end() && next->first == start + length && BlockOf(next->first) == BlockOf(start);
    const auto previous = next != free_.begin() ? std::prev(next) : free_.end();
    const bool joinsPrevious = previous != free_.end() && previous->first + previous->second == start &&
                               BlockOf(previous->first) == BlockOf(start);
    if (joinsPrevious) {
        previous->second += length + (joinsNext ? next->second : 0);
        if (joinsNext) free_.erase(next);
        start = previous->first;
        length = previous->second;
    } else if (joinsNext) {
        auto joined = free_.extract(next);
        joined.key() = start;
        joined.mapped() += length;
        length = joined.mapped();
        free_.insert(std::move(joined));
    } else {
        try {
            free_.emplace(start, length);
        } catch (const std::bad_alloc&) {
            return;  // out of memory for the map's node: the range stays unused, nothing breaks
        }
    }
    ReleaseBlockIfEmpty(start, length);
}

// A block wholly free goes back to the system, but the last one stays for the next picture.
void PicturePool::ReleaseBlockIfEmpty(std::uintptr_t start, std::size_t length) {
    if (length != kBlockBytes || blocks_ == 1) return;
    free_.erase(start);
    --blocks_;
    Unpoison(start, kBlockBytes);
    ::munmap(reinterpret_cast<void*>(start), kBlockBytes);
}

}  // namespace plat::raster
