// The handle table and the object calls: creating, selecting and deleting bitmaps, DCs and
// brushes, and the DC's colours and modes.
#include "platform/raster_objects.h"
#include "platform/picture_pool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace plat::raster {

namespace {

// A handle is kind (bits 28-30), generation (bits 16-27) and slot index (bits 0-15); the
// generation changes each time a slot is reused, so a stale handle finds nothing.
enum Kind : std::uint32_t { kNone = 0, kBitmap = 1, kDc = 2, kBrush = 3 };
constexpr std::uint32_t kKindShift = 28;
constexpr std::uint32_t kGenerationShift = 16;
constexpr std::uint32_t kGenerationMask = 0xFFFu;
constexpr std::uint32_t kIndexMask = 0xFFFFu;
// The table can hold 65536 slots, so every index fits the 16 index bits.
constexpr std::size_t kMaxSlots = kIndexMask + 1;

// Limits each side to 2^20 pixels and each bitmap to 1 GiB of pixel memory.
constexpr int kMaxDimension = 1 << 20;
constexpr std::size_t kMaxBitmapBytes = std::size_t{1} << 30;

// Each thread keeps its own last error, which GetLastRasterError reads.
thread_local std::uint32_t t_lastError = 0;

// Keeps each selected object twice. The id is used for the table's bookkeeping (ownerDc,
// selections). The shared pointer is what snapshots copy, so a snapshot keeps the pixels alive
// even if the object is deleted afterwards.
struct DcObject {
    std::uint32_t bitmapId = 0;
    std::shared_ptr<BitmapObject> bitmap;
    std::uint32_t brushId = 0;
    std::shared_ptr<BrushObject> brush;
    COLORREF text = RGB(0, 0, 0);
    COLORREF bk = RGB(255, 255, 255);
    int stretchMode = BLACKONWHITE;
};

// One record serves every kind of object, and only the pointer that matches kind is set. A free
// slot has kind kNone but keeps its generation.
struct Slot {
    std::uint32_t kind = kNone;
    std::uint32_t generation = 0;
    bool stock = false;
    std::shared_ptr<BitmapObject> bitmap;
    std::shared_ptr<BrushObject> brush;
    std::shared_ptr<DcObject> dc;
    std::uint32_t ownerDc = 0;  // a bitmap: the DC it is selected into
    int selections = 0;         // a brush: how many DCs hold it
};

class Table {
public:
    Table();

    // Reuses the oldest freed slot first and only then grows the vector, up to kMaxSlots. It
    // returns 0 when the table is full or growing it fails.
    std::uint32_t Add(Slot slot) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.front();
            free_.pop_front();
        } else if (slots_.size() < kMaxSlots) {
            index = static_cast<std::uint32_t>(slots_.size());
            try {
                slots_.emplace_back();
            } catch (const std::bad_alloc&) {
                return 0;
            }
        } else {
            return 0;
        }
        Slot& s = slots_[index];
        // The generation stays in 1..0xFFF and is never 0. So a handle is never 0, even for index
        // 0, and 0 can signal failure. The value wraps after 0xFFF: 0xFFE becomes 0xFFF, and then
        // 0xFFF % 0xFFF + 1 = 1.
        const std::uint32_t generation = (s.generation % kGenerationMask) + 1;
        s = std::move(slot);
        s.generation = generation;
        return (s.kind << kKindShift) | (generation << kGenerationShift) | index;
    }

    // Rejects a handle of another kind, an index past the end, a freed slot (its kind is kNone),
    // or a slot reused since the handle was issued (its generation has moved on).
    Slot* Find(std::uint32_t id, std::uint32_t kind) {
        const std::uint32_t index = id & kIndexMask;
        if ((id >> kKindShift) != kind || index >= slots_.size()) {
            return nullptr;
        }
        Slot& s = slots_[index];
        if (s.kind != kind || s.generation != ((id >> kGenerationShift) & kGenerationMask)) {
            return nullptr;
        }
        return &s;
    }

    // The id must name a live slot, because the index is not range-checked. The generation is kept
    // so the next Add moves it on. Resetting the slot drops the table's references to the object.
    void Remove(std::uint32_t id) {
        const std::uint32_t index = id & kIndexMask;
        const std::uint32_t generation = slots_[index].generation;
        slots_[index] = Slot{};
        slots_[index].generation = generation;
        free_.push_back(index);
    }

    std::mutex mutex;
    // Incremented when a DC is deleted, when a bitmap is selected and when an object is deleted. A
    // reader who saved an earlier value can tell that such a change has happened since.
    std::atomic<std::uint64_t> dcPixelsStamp{1};  // DcPixelsStamp(); moved on under the mutex
    std::uint32_t stockBitmap = 0;
    std::uint32_t stockBrushes[6] = {};

private:
    std::vector<Slot> slots_;
    std::deque<std::uint32_t> free_;  // oldest first, so a freed id is reused as late as possible
};

// The process's one table: the program and the engine library share this library. Never
// destroyed: the engine's process-detach handler and other statics delete their objects at exit,
// possibly after a destructor of the table would have run.
Table& GetTable() {
    static auto* table = new Table;
    return *table;
}

std::shared_ptr<BrushObject> SolidBrushObject(COLORREF c) {
    auto brush = std::make_shared<BrushObject>();
    brush->desc.kind = BrushDesc::Kind::Solid;
    // Only the low 24 bits are kept, so the top byte of the colour is dropped.
    brush->desc.colour = c & 0x00FFFFFFu;
    return brush;
}

// Runs inside GetTable's static initialisation, so Add is called without the mutex. The stock
// bitmap takes the first slot and the six stock brushes follow it. stockBrushes is indexed
// directly by the values GetStockBrush accepts (0 .. NULL_BRUSH) and by WHITE_BRUSH, so this order
// must follow those constants.
Table::Table() {
    Slot bitmap;
    bitmap.kind = kBitmap;
    bitmap.stock = true;
    bitmap.bitmap = MakeBitmap(1, 1, 1, false);
    stockBitmap = Add(std::move(bitmap));

    const COLORREF colours[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                 RGB(0, 0, 0)};
    for (int i = 0; i < 6; ++i) {
        Slot brush;
        brush.kind = kBrush;
        brush.stock = true;
        if (i < 5) {
            brush.brush = SolidBrushObject(colours[i]);
        } else {
            brush.brush = std::make_shared<BrushObject>();
            brush.brush->desc.kind = BrushDesc::Kind::Null;
        }
        stockBrushes[i] = Add(std::move(brush));
    }
}

// The caller holds t.mutex. On failure it sets the invalid-handle error, so the callers only
// return.
DcObject* FindDc(Table& t, HDC dc) {
    Slot* s = t.Find(dc.id, kDc);
    if (s == nullptr) {
        SetError(RASTER_ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return s->dc.get();
}

// The new object's handle, or 0 with the thread's error set when the table is full. The
// caller holds t.mutex.
std::uint32_t AddObject(Table& t, Slot slot) {
    const std::uint32_t id = t.Add(std::move(slot));
    if (id == 0) {
        SetError(RASTER_ERROR_NOT_ENOUGH_MEMORY);
    }
    return id;
}

// Takes the table lock itself. It returns a null handle with the error set when the table is full.
HBRUSH RegisterBrush(std::shared_ptr<BrushObject> brush) {
    Slot slot;
    slot.kind = kBrush;
    slot.brush = std::move(brush);
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    return HBRUSH(AddObject(t, std::move(slot)));
}

// Copies shared pointers, not raw ones, so the bitmap and brush outlive a later DeleteObject for
// as long as the snapshot exists.
void FillSnapshot(const DcObject& dc, DcSnapshot& out) {
    out.bitmap = dc.bitmap;
    out.brush = dc.brush;
    out.text = dc.text;
    out.bk = dc.bk;
    out.stretchMode = dc.stretchMode;
}

// entries must hold count items and count must fit p.entries. CreateDIBSection caps count at 1 <<
// bpp. The reserved byte of each entry is zeroed.
void MakePalette(Palette& p, int count, const RgbQuad* entries) {
    p.count = count;
    for (int i = 0; i < count; ++i) {
        p.entries[i] = entries[i];
        p.entries[i].reserved = 0;
    }
}

}  // namespace

void SetError(std::uint32_t code) { t_lastError = code; }

const Palette& MonoPalette() {
    static const Palette palette = [] {
        Palette p;
        p.count = 2;
        // Only entry 1 is set (white), and entry 0 keeps the value of a default Palette.
        p.entries[1] = RgbQuad{255, 255, 255, 0};
        return p;
    }();
    return palette;
}

// Fills the first 216 entries with a 6x6x6 colour cube in steps of 51 (0, 51, ..., 255), with blue
// changing fastest; RgbQuad takes blue, green, red. The last 40 entries are greys strictly between
// black and white: k = 0 gives 255 / 41 = 6 and k = 39 gives 40 * 255 / 41 = 248.
const Palette& DefaultPalette8() {
    static const Palette palette = [] {
        Palette p;
        p.count = 256;
        int i = 0;
        for (int r = 0; r < 6; ++r) {
            for (int g = 0; g < 6; ++g) {
                for (int b = 0; b < 6; ++b, ++i) {
                    p.entries[i] = RgbQuad{static_cast<std::uint8_t>(b * 51), static_cast<std::uint8_t>(g * 51),
                                           static_cast<std::uint8_t>(r * 51), 0};
                }
            }
        }
        for (int k = 0; i < 256; ++i, ++k) {
            const auto level = static_cast<std::uint8_t>((k + 1) * 255 / 41);
            p.entries[i] = RgbQuad{level, level, level, 0};
        }
        return p;
    }();
    return palette;
}

// Chooses the release by which size is set, matching how MakeBitmap got the memory: mapped means
// an mmap of a memfd, pooled means PicturePool, and neither means calloc.
void FreeMemory::operator()(std::uint8_t* p) const noexcept {
    if (mapped != 0) {
        ::munmap(p, mapped);
    } else if (pooled != 0) {
        PicturePool::Shared().Free(p, pooled);
    } else {
        std::free(p);
    }
}

MemoryFile::~MemoryFile() {
    if (fd >= 0) ::close(fd);
}

namespace {
// Zeroed memory of a file of its own, mapped shared; false where none can be had (no memfd, a
// limit reached): the caller takes calloc's.
bool MapSharedMemory(BitmapObject& bitmap) {
    // MFD_CLOEXEC keeps the descriptor out of programs started with exec. ftruncate gives the file
    // its size, and the new bytes read as zero.
    const int fd = ::memfd_create("yov-bitmap", MFD_CLOEXEC);
    if (fd < 0) return false;
    void* p = MAP_FAILED;
    if (::ftruncate(fd, static_cast<off_t>(bitmap.bytes)) == 0) {
        p = ::mmap(nullptr, bitmap.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (p == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    // A deleter whose first field holds the size makes FreeMemory unmap the memory. The fd stays
    // in bitmap.file until the bitmap is destroyed, and Describe reports it as memoryFd.
    bitmap.memory =
        std::unique_ptr<std::uint8_t[], FreeMemory>(static_cast<std::uint8_t*>(p), FreeMemory{bitmap.bytes});
    bitmap.file.fd = fd;
    return true;
}

// A picture of the screen's size is read a few rows at a time at every dirty rectangle, each
// row on another 4 KiB page: with 2 MiB pages the processor finds them without a page walk.
// Only a hint (the kernel may have large pages off); the memory is not touched here.
void AskForLargePages(std::uint8_t* memory, std::size_t bytes) {
    // Only whole 2 MiB blocks inside the buffer are advised. For example, with memory at
    // 0x7f0000100000 and 5 MiB, begin rounds up to 0x7f0000200000 and end is 0x7f0000600000, so 4
    // MiB is advised. Buffers under 4 MiB are skipped.
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    if (bytes < 2 * kLarge) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(memory) + kLarge - 1) & ~(kLarge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(kLarge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
}  // namespace

// Returns null with the error set on bad sizes or a failed allocation. Memory comes from a memfd
// only when shareable is true, otherwise from PicturePool and then calloc. With bottomUp, top
// points at the last row in memory and the stride is negative, so Row(0) is still the top image
// row. dibBits is always the start of memory.
std::shared_ptr<BitmapObject> MakeBitmap(int width, int height, int bpp, bool bottomUp, bool shareable) {
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) {
        SetError(RASTER_ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t stride = PaddedStride(width, bpp);
    // Division avoids overflowing the product: at 2^20 pixels wide and 32 bpp the stride is 4 MiB,
    // so at most 256 rows fit the 1 GiB limit.
    if (stride == 0 || stride > kMaxBitmapBytes / static_cast<std::size_t>(height)) {
        SetError(RASTER_ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::shared_ptr<BitmapObject> bitmap;
    try {
        bitmap = std::make_shared<BitmapObject>();
    } catch (const std::bad_alloc&) {
        SetError(RASTER_ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bitmap->bytes = stride * static_cast<std::size_t>(height);
    if (!shareable || !MapSharedMemory(*bitmap)) {
        if (std::uint8_t* pooled = PicturePool::Shared().Allocate(bitmap->bytes)) {
            bitmap->memory = std::unique_ptr<std::uint8_t[], FreeMemory>(pooled, FreeMemory{0, bitmap->bytes});
        } else {
            bitmap->memory.reset(static_cast<std::uint8_t*>(std::calloc(bitmap->bytes, 1)));
        }
    }
    if (!bitmap->memory) {
        SetError(RASTER_ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    AskForLargePages(bitmap->memory.get(), bitmap->bytes);
    if (bpp == 1) {
        bitmap->palette = MonoPalette();
    } else if (bpp == 8) {
        bitmap->palette = DefaultPalette8();
    }
    Surface& s = bitmap->surface;
    s.width = width;
    s.height = height;
    s.bpp = bpp;
    // Only bitmaps of 8 bits or fewer get a palette. A 24- or 32-bit surface has none.
    s.palette = bpp <= 8 ? &bitmap->palette : nullptr;
    if (bottomUp) {
        s.top = bitmap->memory.get() + (static_cast<std::size_t>(height) - 1) * stride;
        s.stride = -static_cast<std::ptrdiff_t>(stride);
    } else {
        s.top = bitmap->memory.get();
        s.stride = static_cast<std::ptrdiff_t>(stride);
    }
    bitmap->dibBits = bitmap->memory.get();
    return bitmap;
}

// A null bitmap means MakeBitmap already set the error, so that error passes through unchanged.
HBITMAP RegisterBitmap(std::shared_ptr<BitmapObject> bitmap) {
    if (!bitmap) {
        return HBITMAP{};
    }
    Slot slot;
    slot.kind = kBitmap;
    slot.bitmap = std::move(bitmap);
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    return HBITMAP(AddObject(t, std::move(slot)));
}

bool SnapshotDc(HDC dc, DcSnapshot& out) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    const DcObject* d = FindDc(t, dc);
    if (d == nullptr) {
        return false;
    }
    FillSnapshot(*d, out);
    return true;
}

// Takes both snapshots under one lock, so they agree with each other. When needSource is false,
// src is not looked up and srcOut is left untouched.
bool SnapshotDcs(HDC dst, DcSnapshot& dstOut, HDC src, DcSnapshot& srcOut, bool needSource) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    const DcObject* d = FindDc(t, dst);
    if (d == nullptr) {
        return false;
    }
    FillSnapshot(*d, dstOut);
    if (needSource) {
        const DcObject* s = FindDc(t, src);
        if (s == nullptr) {
            return false;
        }
        FillSnapshot(*s, srcOut);
    }
    return true;
}

// The returned pointer keeps the bitmap alive after its handle is deleted.
std::shared_ptr<BitmapObject> LookupBitmap(HBITMAP bitmap) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    Slot* s = t.Find(bitmap.id, kBitmap);
    if (s == nullptr) {
        SetError(RASTER_ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return s->bitmap;
}

std::shared_ptr<const BrushObject> LookupBrush(HBRUSH brush) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    Slot* s = t.Find(brush.id, kBrush);
    if (s == nullptr) {
        SetError(RASTER_ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return s->brush;
}

}  // namespace plat::raster

namespace plat {

using namespace raster;

std::uint32_t GetLastRasterError() { return t_lastError; }

// The reference DC is only checked for validity. Every new DC starts with the stock 1x1 1-bit
// bitmap and the stock white brush.
HDC CreateCompatibleDC(HDC reference) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    if (reference && FindDc(t, reference) == nullptr) {
        return HDC{};
    }
    auto dc = std::make_shared<DcObject>();
    dc->bitmapId = t.stockBitmap;
    dc->bitmap = t.Find(t.stockBitmap, kBitmap)->bitmap;
    dc->brushId = t.stockBrushes[WHITE_BRUSH];
    Slot* brush = t.Find(dc->brushId, kBrush);
    dc->brush = brush->brush;
    Slot slot;
    slot.kind = kDc;
    slot.dc = std::move(dc);
    return HDC(AddObject(t, std::move(slot)));
}

// Releases the DC's bitmap so it can be selected elsewhere or deleted, and drops one selection
// from its brush. The bitmap and brush themselves stay in the table.
bool DeleteDC(HDC dc) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    DcObject* d = FindDc(t, dc);
    if (d == nullptr) {
        return false;
    }
    if (Slot* b = t.Find(d->bitmapId, kBitmap); b != nullptr && !b->stock) {
        b->ownerDc = 0;
    }
    if (Slot* b = t.Find(d->brushId, kBrush); b != nullptr) {
        --b->selections;
    }
    t.Remove(dc.id);
    t.dcPixelsStamp.fetch_add(1, std::memory_order_release);
    return true;
}

// A zero width or height gives a 1x1 1-bit bitmap. Initial bits are copied only when the
// allocation succeeded.
HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits) {
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) ||
        width < 0 || height < 0) {
        SetError(RASTER_ERROR_INVALID_PARAMETER);
        return HBITMAP{};
    }
    if (width == 0 || height == 0) {
        return RegisterBitmap(MakeBitmap(1, 1, 1, false));
    }
    auto bitmap = MakeBitmap(width, height, static_cast<int>(bitsPerPixel), false);
    if (bitmap && bits != nullptr) {
        // Initial rows come top-down, each padded to 16 bits.
        const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
        // Rows are padded to 2 bytes. At 8 bpp, width 17 copies 17 bytes per row from a stride of
        // (136 + 15) / 16 * 2 = 18 bytes.
        const std::size_t inStride = (static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16 * 2;
        const auto* in = static_cast<const std::uint8_t*>(bits);
        for (int y = 0; y < height; ++y) {
            std::memcpy(bitmap->surface.Row(y), in + inStride * static_cast<std::size_t>(y), rowBytes);
        }
    }
    return RegisterBitmap(std::move(bitmap));
}

HBITMAP CreateShareableBitmap(int width, int height) {
    if (width <= 0 || height <= 0) {
        SetError(RASTER_ERROR_INVALID_PARAMETER);
        return HBITMAP{};
    }
    return RegisterBitmap(MakeBitmap(width, height, 32, false, true));
}

// With no DC, the bitmap gets 32 bpp. Otherwise it copies the depth of the bitmap selected into
// the DC. Only an 8-bit bitmap takes that bitmap's palette; a 1-bit one gets the mono palette from
// MakeBitmap. An invalid DC is reported before bad sizes.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    int bpp = 32;
    Palette palette;
    if (dc) {
        DcSnapshot snap;
        if (!SnapshotDc(dc, snap)) {
            return HBITMAP{};
        }
        bpp = snap.bitmap->surface.bpp;
        palette = snap.bitmap->palette;
    }
    if (width < 0 || height < 0) {
        SetError(RASTER_ERROR_INVALID_PARAMETER);
        return HBITMAP{};
    }
    if (width == 0 || height == 0) {
        return RegisterBitmap(MakeBitmap(1, 1, 1, false));
    }
    auto bitmap = MakeBitmap(width, height, bpp, false);
    if (bitmap && bpp == 8) {
        bitmap->palette = palette;
    }
    return RegisterBitmap(std::move(bitmap));
}

// The DC is ignored, and *bits is cleared first so it stays null on failure. A positive height
// gives bottom-up rows and a negative one top-down rows. INT32_MIN is refused because negating it
// overflows.
HBITMAP CreateDIBSection(HDC /*dc*/, const DibInfo* info, unsigned usage, void** bits) {
    if (bits != nullptr) {
        *bits = nullptr;
    }
    if (info == nullptr || usage != DIB_RGB_COLORS) {
        SetError(RASTER_ERROR_INVALID_PARAMETER);
        return HBITMAP{};
    }
    const DibHeader& h = info->header;
    const int bpp = h.bitCount;
    if (h.size < sizeof(DibHeader) || h.planes != 1 || h.compression != 0 ||
        (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32) || h.width <= 0 || h.height == 0 || h.height == INT32_MIN) {
        SetError(RASTER_ERROR_INVALID_PARAMETER);
        return HBITMAP{};
    }
    auto bitmap = MakeBitmap(h.width, h.height > 0 ? h.height : -h.height, bpp, h.height > 0);
    if (!bitmap) {
        return HBITMAP{};
    }
    bitmap->dibSection = true;
    if (bpp <= 8) {
        const int full = 1 << bpp;
        // A clrUsed of 0 or above 1 << bpp means a full table. At 8 bpp, clrUsed = 16 reads 16
        // colours from info->colors.
        const int count =
            (h.clrUsed == 0 || h.clrUsed > static_cast<std::uint32_t>(full)) ? full : static_cast<int>(h.clrUsed);
        MakePalette(bitmap->palette, count, info->colors);
    }
    // The pointer is read before the bitmap is moved into the table.
    void* memory = bitmap->dibBits;
    const HBITMAP handle = RegisterBitmap(std::move(bitmap));
    if (handle && bits != nullptr) {
        *bits = memory;
    }
    return handle;
}

HBRUSH CreateSolidBrush(COLORREF colour) { return RegisterBrush(SolidBrushObject(colour)); }

// Samples an 8x8 tile, repeating smaller sources: a 3-pixel-wide source gives columns
// 0,1,2,0,1,2,0,1. A 1-bit source keeps its bits, and any other source is turned into colours. The
// brush keeps no reference to the bitmap.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    const auto source = LookupBitmap(bitmap);
    if (!source) {
        return HBRUSH{};
    }
    auto brush = std::make_shared<BrushObject>();
    const Surface& s = source->surface;
    if (s.bpp == 1) {
        brush->desc.kind = BrushDesc::Kind::Mono8x8;
        for (int y = 0; y < 8; ++y) {
            std::uint8_t bits = 0;
            for (int x = 0; x < 8; ++x) {
                bits = static_cast<std::uint8_t>((bits << 1) | ReadValue(s, x % s.width, y % s.height));
            }
            brush->desc.bits[y] = bits;
        }
    } else {
        brush->desc.kind = BrushDesc::Kind::Colour8x8;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                brush->desc.cells[y * 8 + x] = ValueToColour(s, ReadValue(s, x % s.width, y % s.height));
            }
        }
    }
    return RegisterBrush(std::move(brush));
}

HBRUSH GetStockBrush(int which) {
    if (which < 0 || which > NULL_BRUSH) {
        SetError(RASTER_ERROR_INVALID_PARAMETER);
        return HBRUSH{};
    }
    // No lock is taken, because the stock ids do not change after the table is built.
    return HBRUSH(GetTable().stockBrushes[which]);
}

// A non-stock bitmap can be selected into only one DC at a time; another DC gets the busy error.
// Selecting it again into the same DC is allowed, and the stock bitmap can be shared by any number
// of DCs. Returns the handle that was selected before.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    DcObject* d = FindDc(t, dc);
    Slot* b = t.Find(bitmap.id, kBitmap);
    if (d == nullptr || b == nullptr) {
        SetError(RASTER_ERROR_INVALID_HANDLE);
        return HBITMAP{};
    }
    if (!b->stock && b->ownerDc != 0 && b->ownerDc != dc.id) {
        SetError(RASTER_ERROR_BUSY);
        return HBITMAP{};
    }
    const HBITMAP previous(d->bitmapId);
    if (Slot* old = t.Find(d->bitmapId, kBitmap); old != nullptr && !old->stock) {
        old->ownerDc = 0;
    }
    if (!b->stock) {
        b->ownerDc = dc.id;
    }
    d->bitmapId = bitmap.id;
    d->bitmap = b->bitmap;
    t.dcPixelsStamp.fetch_add(1, std::memory_order_release);
    return previous;
}

// A brush can be held by any number of DCs. The counts move from the old brush to the new one, and
// the previous handle is returned.
HBRUSH SelectObject(HDC dc, HBRUSH brush) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    DcObject* d = FindDc(t, dc);
    Slot* b = t.Find(brush.id, kBrush);
    if (d == nullptr || b == nullptr) {
        SetError(RASTER_ERROR_INVALID_HANDLE);
        return HBRUSH{};
    }
    const HBRUSH previous(d->brushId);
    if (Slot* old = t.Find(d->brushId, kBrush); old != nullptr) {
        --old->selections;
    }
    ++b->selections;
    d->brushId = brush.id;
    d->brush = b->brush;
    return previous;
}

// Accepts bitmap and brush handles, not DC handles. Deleting a stock object succeeds and does
// nothing. A bitmap owned by a DC, or a brush with selections, is refused as busy.
bool DeleteObject(HGDIOBJ object) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    Slot* s = t.Find(object.id, kBitmap);
    if (s == nullptr) {
        s = t.Find(object.id, kBrush);
    }
    if (s == nullptr) {
        SetError(RASTER_ERROR_INVALID_HANDLE);
        return false;
    }
    if (s->stock) {
        return true;
    }
    if (s->ownerDc != 0 || s->selections > 0) {
        SetError(RASTER_ERROR_BUSY);
        return false;
    }
    t.Remove(object.id);
    t.dcPixelsStamp.fetch_add(1, std::memory_order_release);
    return true;
}

HBITMAP GetCurrentBitmap(HDC dc) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    const DcObject* d = FindDc(t, dc);
    return d != nullptr ? HBITMAP(d->bitmapId) : HBITMAP{};
}

HBRUSH GetCurrentBrush(HDC dc) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    const DcObject* d = FindDc(t, dc);
    return d != nullptr ? HBRUSH(d->brushId) : HBRUSH{};
}

// widthBytes is the absolute stride, so it is the same for bottom-up and top-down rows. bits is
// set only for DIB sections.
bool GetObject(HBITMAP bitmap, BitmapDesc& desc) {
    const auto b = LookupBitmap(bitmap);
    if (!b) {
        return false;
    }
    const Surface& s = b->surface;
    desc.width = s.width;
    desc.height = s.height;
    desc.widthBytes = static_cast<int>(s.stride < 0 ? -s.stride : s.stride);
    desc.bitsPerPixel = s.bpp;
    desc.bits = b->dibSection ? b->dibBits : nullptr;
    return true;
}

namespace {

void Describe(const BitmapObject& b, PixelAccess& access) {
    const Surface& s = b.surface;
    access.memoryFd = b.file.fd;
    access.topRow = s.top;
    access.stride = s.stride;
    access.width = s.width;
    access.height = s.height;
    access.bitsPerPixel = s.bpp;
    access.palette = s.palette != nullptr ? s.palette->entries : nullptr;
    access.paletteSize = s.palette != nullptr ? s.palette->count : 0;
}

}  // namespace

bool AccessPixels(HBITMAP bitmap, PixelAccess& access) {
    const auto b = LookupBitmap(bitmap);
    if (!b) {
        return false;
    }
    Describe(*b, access);
    return true;
}

// Finds the bitmap through the DC's bitmapId, so a stale id fails with an invalid handle.
bool AccessDcPixels(HDC dc, PixelAccess& access) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    const DcObject* d = FindDc(t, dc);
    if (d == nullptr) {
        return false;
    }
    const Slot* s = t.Find(d->bitmapId, kBitmap);
    if (s == nullptr || !s->bitmap) {
        SetError(RASTER_ERROR_INVALID_HANDLE);
        return false;
    }
    Describe(*s->bitmap, access);
    return true;
}

std::uint64_t DcPixelsStamp() { return GetTable().dcPixelsStamp.load(std::memory_order_acquire); }

int GetDeviceCaps(HDC dc, int index) {
    DcSnapshot snap;
    if (!SnapshotDc(dc, snap)) {
        return 0;
    }
    // Memory DCs answer for the display they are compatible with, which is true colour.
    switch (index) {
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    default: return 0;
    }
}

namespace {

// Field is a pointer to a DcObject member. The new colour is masked to 24 bits, and CLR_INVALID is
// returned for a bad DC.
template <class Field>
COLORREF SwapColour(HDC dc, COLORREF colour, Field field) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    DcObject* d = FindDc(t, dc);
    if (d == nullptr) {
        return CLR_INVALID;
    }
    const COLORREF previous = d->*field;
    d->*field = colour & 0x00FFFFFFu;
    return previous;
}

template <class Field>
COLORREF ReadColour(HDC dc, Field field) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    const DcObject* d = FindDc(t, dc);
    return d != nullptr ? d->*field : CLR_INVALID;
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF colour) { return SwapColour(dc, colour, &DcObject::text); }

COLORREF SetBkColor(HDC dc, COLORREF colour) { return SwapColour(dc, colour, &DcObject::bk); }

COLORREF GetTextColor(HDC dc) { return ReadColour(dc, &DcObject::text); }

COLORREF GetBkColor(HDC dc) { return ReadColour(dc, &DcObject::bk); }

// The DC is checked before the mode range, so a bad DC returns 0 without the parameter error.
int SetStretchBltMode(HDC dc, int mode) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    DcObject* d = FindDc(t, dc);
    if (d == nullptr) {
        return 0;
    }
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        SetError(RASTER_ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int previous = d->stretchMode;
    d->stretchMode = mode;
    return previous;
}

int GetStretchBltMode(HDC dc) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    const DcObject* d = FindDc(t, dc);
    return d != nullptr ? d->stretchMode : 0;
}

// Copies entries from start up to the palette's count, at most count of them. With 16 entries,
// start 14 and count 5, it returns 2. A start at or past the count returns 0.
unsigned GetDIBColorTable(HDC dc, unsigned start, unsigned count, RgbQuad* colours) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    const DcObject* d = FindDc(t, dc);
    if (d == nullptr || colours == nullptr || d->bitmap->surface.bpp > 8) {
        return 0;
    }
    const Palette& p = d->bitmap->palette;
    unsigned n = 0;
    for (unsigned i = start; i < static_cast<unsigned>(p.count) && n < count; ++i, ++n) {
        colours[n] = p.entries[i];
    }
    return n;
}

unsigned SetDIBColorTable(HDC dc, unsigned start, unsigned count, const RgbQuad* colours) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    DcObject* d = FindDc(t, dc);
    // The stock bitmap is refused so the palette of the 1x1 bitmap that every new DC shares cannot
    // change.
    if (d == nullptr || colours == nullptr || d->bitmap->surface.bpp > 8 || t.Find(d->bitmapId, kBitmap)->stock) {
        return 0;
    }
    // The change applies to the bitmap object, and so to every DC and snapshot holding it.
    // Reserved bytes are zeroed.
    Palette& p = d->bitmap->palette;
    unsigned n = 0;
    for (unsigned i = start; i < static_cast<unsigned>(p.count) && n < count; ++i, ++n) {
        p.entries[i] = colours[n];
        p.entries[i].reserved = 0;
    }
    return n;
}

}  // namespace plat
