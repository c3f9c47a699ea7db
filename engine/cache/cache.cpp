// The picture cache: opening, emptying and closing it, finding entries and appending the
// current picture. The mapped-file form lives in cache_file.cpp.
#include "engine/cache/cache.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/cache/cache_image.h"
#include "engine/cache/codec.h"
#include "engine/pictures/current_picture.h"
#include "engine/base/events.h"
#include "engine/base/memory.h"

namespace lvk {

namespace {

// The one cache state that every function and export in this file reads and changes, so only one
// cache is open at a time.
CacheState gCache;
// The reason the last check refused a cache, cut to 199 characters by vsnprintf; it is emptied at
// each open so a refusal reports only what that open found.
char gProblem[200];

// Releases the data blocks of entries at index `from` and later.
void ReleaseOwnBlocks(CacheState& c, size_t from, int32_t tag) {
    // Walks only entries at `from` and later; an entry without flag 0x08 holds a file offset, not
    // a block number, and is skipped.
    for (size_t i = from; i < c.Offsets.size(); ++i) {
        const uint8_t* e = c.Image + c.Offsets[i];
        if ((e[kEntFlags] & kPicOwnBlock) == 0) continue;
        uint32_t id = Le32(e + kEntLocation);
        if (id == 0 || id > c.Blocks.size()) continue;
        MemFree(c.Blocks[id - 1].Data, tag);
        // The slot is emptied rather than erased, so earlier entries keep their 1-based numbers;
        // the empty slots at the end are then popped, so the next push_back hands out a free
        // number.
        c.Blocks[id - 1] = OwnBlock{};
    }
    while (!c.Blocks.empty() && c.Blocks.back().Data == nullptr) c.Blocks.pop_back();
}

void CloseCacheImpl(CacheState& c) {
    if (!c.Open) return;
    // Modes 0 to 2 hold an image from MemAlloc: the memory block, or in mode 2 a copy of the
    // file's entry area. Mode 2 also holds a mapping, so it passes both tests.
    if (c.Mode <= 2) {
        ReleaseOwnBlocks(c, 0, 35072);
        MemFree(c.Image, 35046);
    }
    if (c.Mode >= 2) CloseCacheFile(c);
    c.Image = nullptr;
    c.ImageSize = 0;
    c.Offsets.clear();
    c.Blocks.clear();
    c.Open = false;
    c.Mode = 0;
    c.Name.clear();
    // Entry offsets mean nothing once the cache is gone, so the picture's held entry is dropped.
    CurPic().HeldEntry = 0;
}

// Gives a 16 KiB zeroed block whose entry area and data end both reach its end; in the memory form
// a picture's data lives in its own block, not in the image.
int32_t OpenMemoryCache(CacheState& c) {
    uint8_t* block = static_cast<uint8_t*>(MemAlloc(kCacheInitialArea, 34035));
    if (block == nullptr) return kErrCacheBlock;
    std::memset(block, 0, kCacheInitialArea);
    ResetCacheHeader(block, kCacheInitialArea, kCacheInitialArea);
    c.Image = block;
    c.ImageSize = kCacheInitialArea;
    return 0;
}

// The log's line for a cache that cannot be used: the file, the place and the reason, beside
// the code the program shows in its box.
void ReportCacheRefusal(const char* name, int32_t r) {
    const char* file = name != nullptr ? name : "";
    // Undoes OpenError and MapError from cache_file.cpp: for example OpenError(ENOENT) is -60000 -
    // ENOENT, and -r - 60000 gives ENOENT back.
    if (r <= -60000 && r > -70000) {
        const int err = -r - 60000;
        RaiseMessage("%s: %s (%d)", file, err == EINVAL ? "not a regular file" : std::strerror(err),
                     static_cast<int>(r));
    } else if (r <= -70000 && r > -80000) {
        RaiseMessage("%s: cannot be mapped: %s (%d)", file, std::strerror(-r - 70000), static_cast<int>(r));
    } else if (r == kErrCacheHeader || r == kErrCacheEntry) {
        // Header and entry refusals carry the place and reason the checks wrote into gProblem.
        RaiseMessage("%s: %s (%d)", file, gProblem, static_cast<int>(r));
    } else if (r == kErrCacheNameLong) {
        RaiseMessage("%.255s...: the name is 256 characters or more (%d)", file, static_cast<int>(r));
    } else {
        RaiseMessage("%s: cannot be used (%d)", file, static_cast<int>(r));
    }
}

int32_t OpenCacheImpl(int32_t mode, const char* name) {
    CacheState& c = gCache;
    // Only the low four bits choose the form: 0 and 1 are memory, 2 reads a file, 3 and up map a
    // file for writing.
    const int m = mode & 0xF;
    const bool hasName = name != nullptr && name[0] != '\0';
    if (m != 0 && !hasName) return kErrCacheNoName;
    if (c.Open) {
        // Opening again in the same mode (and, for modes above 0, with the same name) keeps the
        // open cache and its entries; any other request closes it first.
        if (m == c.Mode && (m == 0 || c.Name == name)) return 0;
        CloseCacheImpl(c);
    }
    CurPic().Palette.Version = 0x300;
    std::string remembered = m == 0 ? std::string() : std::string(name);
    c.Offsets.clear();
    c.Blocks.clear();
    gProblem[0] = 0;
    int32_t r;
    if (m <= 1) {
        r = OpenMemoryCache(c);
    } else if (remembered.size() >= 256) {
        r = kErrCacheNameLong;
    } else {
        c.Mode = m;
        r = m == 2 ? OpenCacheFileReading(c, name) : OpenCacheFile(c, name);
    }
    if (r != 0) {
        // On failure the cache stays closed with mode 0; the file functions have already closed
        // any file they opened.
        c.Mode = 0;
        ReportCacheRefusal(name, r);
        return r;
    }
    c.Mode = m;
    // The name is stored only on success, so the reuse check compares against the cache that is
    // really open.
    c.Name = std::move(remembered);
    c.Open = true;
    return 0;
}

// Memory form: grows the block in 4 KiB steps until an entry with a name of n bytes and
// the end mark after it fit.
int32_t MakeEntryRoomInMemory(CacheState& c, uint32_t n) {
    // An entry takes 16 + n bytes, and 16 more keep room for the end mark's name-length byte. With
    // list end 16,370 and n = 10, need is 16,412, so a 16,384-byte block grows one step to 20,480.
    uint32_t need = c.ListEnd() + 16 + n + 16;
    if (need <= c.AreaEnd()) return 0;
    uint64_t size = c.ImageSize;
    while (size < need) size += kCacheMemoryStep;
    // The limit keeps every entry offset a positive signed 32-bit number.
    if (size > kCacheMaxSize) return kErrCacheFull;
    auto* block = static_cast<uint8_t*>(MemRealloc(c.Image, static_cast<size_t>(size), 36001));
    if (block == nullptr) return kErrCacheGrow;
    // The new tail is zeroed so it reads as an empty list area.
    std::memset(block + c.ImageSize, 0, static_cast<size_t>(size) - c.ImageSize);
    c.Image = block;
    c.ImageSize = static_cast<size_t>(size);
    // In the memory form the end of the entry area always equals the block's size.
    c.SetAreaEnd(static_cast<uint32_t>(size));
    return 0;
}

}  // namespace

CacheState& Cache() { return gCache; }

// The list end is 16 (no entries), and a 0 name length in the first slot marks the end of the
// list; the bytes after it are left as they were.
void ResetCacheHeader(uint8_t* image, uint32_t areaEnd, uint32_t dataEnd) {
    std::memcpy(image, "TCA2", 4);
    PutLe32(image + 4, kCacheHeaderSize);
    PutLe32(image + 8, areaEnd);
    PutLe32(image + 12, dataEnd);
    image[kCacheHeaderSize + kEntNameLength] = 0;
}

void NoteCacheProblem(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(gProblem, sizeof gProblem, format, args);
    va_end(args);
}

const char* CacheProblem() { return gProblem; }

int32_t CheckCacheHeader(const uint8_t* image, uint64_t fileSize) {
    // Values are widened to 64 bits so sums such as listEnd + 15 cannot wrap.
    const uint64_t listEnd = Le32(image + 4), areaEnd = Le32(image + 8), dataEnd = Le32(image + 12);
    const auto refuse = [&](const char* why) {
        NoteCacheProblem("header: list end %llu, entry area end %llu, data end %llu in a file of %llu bytes: %s",
                         static_cast<unsigned long long>(listEnd), static_cast<unsigned long long>(areaEnd),
                         static_cast<unsigned long long>(dataEnd), static_cast<unsigned long long>(fileSize), why);
        return kErrCacheHeader;
    };
    // The end mark after the list needs the name-length byte of one more entry.
    if (listEnd < kCacheHeaderSize) return refuse("the list ends inside the header");
    // The end mark needs bytes up to the name-length byte: a list ending at 16 needs an entry area
    // end of at least 31.
    if (listEnd + kEntNameLength + 1 > areaEnd) return refuse("the list's end mark lies past the entry area");
    if (areaEnd > dataEnd) return refuse("the entry area ends past the data");
    if (dataEnd > fileSize) return refuse("the data ends past the file");
    if (dataEnd > kCacheMaxSize) return refuse("the data ends past the largest cache");
    return 0;
}

int32_t CheckCacheEntries(const uint8_t* image, uint32_t listEnd, bool checkData, uint32_t dataFrom, uint32_t dataTo,
                          std::vector<uint32_t>& offsets) {
    offsets.clear();
    uint32_t off = kCacheHeaderSize;
    const auto refuse = [&](const char* why) {
        NoteCacheProblem("entry at %u: %s", static_cast<unsigned>(off), why);
        return kErrCacheEntry;
    };
    while (off < listEnd) {
        if (listEnd - off < 16) return refuse("cut by the end of the list");
        const uint8_t* e = image + off;
        uint32_t n = e[kEntNameLength];
        if (n == 0) return refuse("an empty name");
        // The entry's fixed 16 bytes are already known to fit, so this asks whether the name fits
        // in what is left before the list end.
        if (listEnd - off - 16 < n) return refuse("its name goes past the end of the list");
        if (Le16(e + kEntWidth) == 0 || Le16(e + kEntHeight) == 0) return refuse("a picture of no pixels");
        if (e[kEntFlags] & kPicTrueColour) return refuse("a true-colour picture, which a cache never holds");
        if (checkData) {
            uint64_t loc = Le32(e + kEntLocation), len = Le32(e + kEntLength);
            // Location and length are 64-bit here, so a large location plus length cannot wrap
            // past dataTo.
            if (len == 0 || loc < dataFrom || loc + len > dataTo) return refuse("its data lies outside the data area");
        }
        // Offsets come out rising, which the binary searches in CacheEntryAt and CacheNextEntry
        // rely on.
        offsets.push_back(off);
        off += 16 + n;
    }
    // The header check placed listEnd + 15 inside the entry area, so this byte exists.
    if (image[listEnd + kEntNameLength] != 0) return refuse("no end mark after the last entry");
    return 0;
}

bool CacheIsOpen() { return gCache.Open; }

// -1 tells a closed cache apart from mode 0.
int CacheMode() { return gCache.Open ? gCache.Mode : -1; }

int32_t CacheEntryAt(int32_t offset, CacheEntry* out) {
    const CacheState& c = gCache;
    if (!c.Open || offset <= 0) return kErrNoEntry;
    // Only the exact start of an entry is accepted; any other offset gives kErrNoEntry.
    auto it = std::lower_bound(c.Offsets.begin(), c.Offsets.end(), static_cast<uint32_t>(offset));
    if (it == c.Offsets.end() || *it != static_cast<uint32_t>(offset)) return kErrNoEntry;
    const uint8_t* e = c.Image + *it;
    CacheEntry v;
    v.Width = Le16(e + kEntWidth);
    v.Height = Le16(e + kEntHeight);
    v.Flags = e[kEntFlags];
    v.TransparentIndex = e[kEntTransparent];
    v.NameLength = e[kEntNameLength];
    // Name and Data point into cache storage; adding a picture may grow the cache and move
    // c.Image, so a caller reads them before the next addition.
    v.Name = reinterpret_cast<const char*>(e + kEntName);
    const uint32_t loc = Le32(e + kEntLocation);
    const uint32_t len = Le32(e + kEntLength);
    // Every decode is bounded by what really holds the entry's data.
    const uint8_t* base = nullptr;
    size_t limit = 0;
    if (c.FileForm()) {
        base = c.Image;
        limit = c.ImageSize;
    } else if (v.Flags & kPicOwnBlock) {
        if (loc == 0 || loc > c.Blocks.size() || c.Blocks[loc - 1].Data == nullptr) return kErrNoEntry;
        v.Data = c.Blocks[loc - 1].Data;
        // The length is cut to the block's own length, so a decode never reads past the block.
        v.Length = std::min(len, c.Blocks[loc - 1].Length);
    } else if (c.Mode == 2 && c.File.IsMapped()) {
        base = c.File.Data();
        limit = c.File.Size();
    } else {
        return kErrNoEntry;
    }
    if (base != nullptr) {
        if (static_cast<uint64_t>(loc) + len > limit) return kErrNoEntry;
        v.Data = base + loc;
        v.Length = len;
    }
    *out = v;
    return 0;
}

// Entries are compared in list order, so the first entry with that name wins; 0 means none, since
// no entry starts before offset 16.
int32_t CacheFind(const char* name, size_t length) {
    const CacheState& c = gCache;
    if (!c.Open || name == nullptr || length == 0 || length > 255) return 0;
    for (uint32_t off : c.Offsets) {
        const uint8_t* e = c.Image + off;
        if (e[kEntNameLength] == length && std::memcmp(e + kEntName, name, length) == 0)
            return static_cast<int32_t>(off);
    }
    return 0;
}

int32_t CacheFirstEntry() {
    return gCache.Open && !gCache.Offsets.empty() ? static_cast<int32_t>(gCache.Offsets.front()) : 0;
}

int32_t CacheNextEntry(int32_t offset) {
    const CacheState& c = gCache;
    if (!c.Open) return 0;
    // upper_bound gives the entry after any offset, even one that starts no entry; 0 ends the
    // walk.
    auto it = std::upper_bound(c.Offsets.begin(), c.Offsets.end(), static_cast<uint32_t>(offset));
    return it == c.Offsets.end() ? 0 : static_cast<int32_t>(*it);
}

int32_t AddPictureToCache() {
    CacheState& c = gCache;
    CurrentPicture& p = CurPic();
    if (!c.Open) return kErrCacheBlock;
    const uint32_t n = p.Header.NameLength;
    if (p.TrueColour() || n == 0) return kErrCannotCode;
    if (int32_t r = EncodePicture(); r != 0) return r;
    const uint32_t length = p.CodeLength;
    try {
        // Room in both vectors is reserved before the image changes, so the push_backs below
        // cannot throw after data is written.
        c.Offsets.reserve(c.Offsets.size() + 1);
        if (!c.FileForm()) c.Blocks.reserve(c.Blocks.size() + 1);
    } catch (const std::bad_alloc&) {
        return kErrCacheGrow;
    }

    uint32_t location;
    uint8_t flags = p.Header.Flags;
    if (c.FileForm()) {
        // Room is made before the data is appended, because making room may move the oldest
        // pictures to the end of the data area.
        if (int32_t r = MakeEntryRoomInFile(c, n); r != 0) return r;
        if (int32_t r = AppendDataToFile(c, p.CodeBuffer, length, location); r != 0) return r;
        // In the file form the location is a file offset, so the block flag is cleared.
        flags &= static_cast<uint8_t>(~kPicOwnBlock);
    } else {
        if (int32_t r = MakeEntryRoomInMemory(c, n); r != 0) return r;
        auto* block = static_cast<uint8_t*>(MemAlloc(length, 34038));
        if (block == nullptr) return kErrCacheGrow;
        std::memcpy(block, p.CodeBuffer, length);
        c.Blocks.push_back(OwnBlock{block, length});
        // Blocks are numbered from 1, so the first block gets number 1.
        location = static_cast<uint32_t>(c.Blocks.size());
        flags |= kPicOwnBlock;
    }

    const uint32_t off = c.ListEnd();
    uint8_t* e = c.Image + off;
    PutLe16(e + kEntWidth, p.Header.Width);
    PutLe16(e + kEntHeight, p.Header.Height);
    PutLe32(e + kEntLocation, location);
    PutLe32(e + kEntLength, length);
    e[kEntFlags] = flags;
    e[kEntTransparent] = p.Header.TransparentIndex;
    e[kEntNameLength] = static_cast<uint8_t>(n);
    std::memcpy(e + kEntName, p.Header.Name, n);
    e[kEntName + n] = 0;
    c.SetListEnd(off + 16 + n);
    // A new end mark follows the entry; the room made above covers its byte.
    c.Image[off + 16 + n + kEntNameLength] = 0;
    c.Offsets.push_back(off);
    p.HeldEntry = static_cast<int32_t>(off);
    return static_cast<int32_t>(off);
}

void SetCacheWarmingHooks(const CacheWarmingHooks& hooks) { gCache.Hooks = hooks; }

const uint8_t* CacheMappedImage(size_t* size) {
    const CacheState& c = gCache;
    if (!c.Open || !c.FileForm()) {
        if (size != nullptr) *size = 0;
        return nullptr;
    }
    if (size != nullptr) *size = c.ImageSize;
    return c.Image;
}

}  // namespace lvk

// An allocation failure while opening (the name's copy, the offsets list) becomes kErrCacheBlock
// instead of leaving the exported call.
LV_EXPORT LvResult OpenCache(int32_t mode, const char* name) noexcept {
    try {
        return lvk::OpenCacheImpl(mode, name);
    } catch (const std::bad_alloc&) {
        return lvk::kErrCacheBlock;
    }
}

// Closing a cache that is not open does nothing and still returns 0.
LV_EXPORT LvResult CloseCache() noexcept {
    lvk::CloseCacheImpl(lvk::gCache);
    return 0;
}

// Empties the open cache. Unlike a bare header reset, the entries' own data blocks are
// released too, so emptying a memory cache loses nothing.
LV_EXPORT LvResult FreeCache() noexcept {
    // Returns 0 when no cache is open and 1 once it is emptied.
    lvk::CacheState& c = lvk::gCache;
    if (!c.Open) return 0;
    if (!c.FileForm()) {
        lvk::ReleaseOwnBlocks(c, 0, 35073);
        // Release frees only the blocks that entries name; clear also drops any slots that are
        // left.
        c.Blocks.clear();
    }
    // The file form starts again with a 16 KiB entry area and its data end there too, so later
    // pictures write over the old data; the mapping keeps its size.
    if (c.FileForm())
        lvk::ResetCacheHeader(c.Image, lvk::kCacheInitialArea, lvk::kCacheInitialArea);
    else
        lvk::ResetCacheHeader(c.Image, static_cast<uint32_t>(c.ImageSize), c.DataEnd());
    c.Offsets.clear();
    lvk::CurPic().HeldEntry = 0;
    return 1;
}

// Drops the entries added in memory: from the first entry with its own data block on.
LV_EXPORT LvResult CleanCache() noexcept {
    lvk::CacheState& c = lvk::gCache;
    if (!c.Open || c.FileForm()) return 0;
    size_t first = 0;
    while (first < c.Offsets.size() && (c.Image[c.Offsets[first] + lvk::kEntFlags] & lvk::kPicOwnBlock) == 0) ++first;
    if (first == c.Offsets.size()) return 0;
    const uint32_t off = c.Offsets[first];
    lvk::ReleaseOwnBlocks(c, first, 35073);
    c.SetListEnd(off);
    c.Image[off + lvk::kEntNameLength] = 0;
    c.Offsets.resize(first);
    // A held entry at or past the cut no longer exists.
    if (lvk::CurPic().HeldEntry >= static_cast<int32_t>(off)) lvk::CurPic().HeldEntry = 0;
    return 0;
}
