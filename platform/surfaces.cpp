/*
 * Keeps every surface in a slot table whose ids pack a slot generation above a one-based slot
 * index, so a stale id fails Find instead of reaching a reused slot. Off-screen entries hold their
 * own bitmap page; the two chain entries hold a position that is added to front_ to pick one of
 * pages_, so Flip only moves front_. Blt, Fill and Compose all clip through ClipCopy first, then
 * draw either through the raster's DC calls or by reading and writing pixel rows directly. Compose
 * gathers clipped layer pieces for ComposeRect in one pass when every bitmap allows it, and
 * otherwise replays Fill followed by one Blt per layer.
 */
#include "platform/surfaces.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/raster_surface.h"
#include "platform/surface_compose.h"

namespace plat {
namespace {

// Ids carry the slot index in the low 16 bits and the generation above them.
constexpr std::uint32_t kIndexBits = 16;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
// Generations stay within 15 bits, so an id is a positive 32-bit value.
constexpr std::uint16_t kGenerationMax = 0x7FFF;
// Slots are stored as index + 1, so the largest stored value is kIndexMask and the table holds at
// most 65535 entries.
constexpr std::size_t kMaxEntries = kIndexMask;  // index + 1 must fit the index bits

// shareable: the pages that share one bitmap are what the window shows, and the X server puts
// them on it from their memory.
bool MakePage(int width, int height, bool shareable, HBITMAP& bitmap, HDC& dc) {
    bitmap = shareable ? CreateShareableBitmap(width, height) : CreateBitmap(width, height, 1, 32, nullptr);
    if (!bitmap) {
        return false;
    }
    // The bitmap is selected into the new DC, so drawing on the DC reaches the page's pixels; when
    // no DC can be made the bitmap is deleted, and a failed call leaves nothing behind.
    dc = CreateCompatibleDC(HDC{});
    if (!dc) {
        DeleteObject(bitmap);
        return false;
    }
    SelectObject(dc, bitmap);
    return true;
}

void FreePage(HBITMAP bitmap, HDC dc) {
    // Deleting the DC lets go of the bitmap, which can then be deleted too.
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// A copy rectangle: destination corner x, y, size w by h, and source corner sx, sy; ClipCopy
// narrows all six together.
struct Clip {
    int x, y, w, h, sx, sy;
};

// Cuts the copy to both rectangles; false when nothing is left. Sums are taken in 64 bits, so
// callers' extreme coordinates cannot wrap.
bool ClipCopy(Clip& c, int dstW, int dstH, int srcW, int srcH) {
    // Trims one axis: the lead is how far the start must move so that neither destination nor
    // source begins below 0, and the length then stops at whichever limit comes first. For d = -5,
    // s = 2, n = 20 with limits 100 and 10: lead 5, so d = 0, s = 7, n = min(15, 100, 3) = 3.
    const auto cut = [](int& d, int& s, int& n, int dLimit, int sLimit) {
        std::int64_t d64 = d, s64 = s, n64 = n;
        const std::int64_t lead = std::max<std::int64_t>({0, -d64, -s64});
        d64 += lead;
        s64 += lead;
        n64 = std::min<std::int64_t>({n64 - lead, dLimit - d64, sLimit - s64});
        if (n64 <= 0) {
            return false;
        }
        d = static_cast<int>(d64);
        s = static_cast<int>(s64);
        n = static_cast<int>(n64);
        return true;
    };
    // The vertical axis is cut only when the horizontal one left something, so c may already be
    // changed when false comes back.
    return cut(c.x, c.sx, c.w, dstW, srcW) && cut(c.y, c.sy, c.h, dstH, srcH);
}

// Reads one pixel through memcpy, which needs no alignment, and drops the top byte, so comparisons
// with colour keys see only the 24-bit value.
std::uint32_t Load(const PixelAccess& a, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, a.topRow + a.stride * y + 4 * static_cast<std::ptrdiff_t>(x), 4);
    return v & 0x00FFFFFFu;
}

// Writes all four bytes of v as given; the callers pass values already masked to 24 bits.
void Store(const PixelAccess& a, int x, int y, std::uint32_t v) {
    std::memcpy(a.topRow + a.stride * y + 4 * static_cast<std::ptrdiff_t>(x), &v, 4);
}

}  // namespace

std::uint32_t SurfacePixelValue(COLORREF colour) { return raster::ColourToRgbValue(colour); }

std::chrono::microseconds RefreshPeriod(int refreshRate) {
    // Whole microseconds, truncated: 60 Hz gives 16666.
    return std::chrono::microseconds(1000000 / (refreshRate > 0 ? refreshRate : 60));
}

std::int32_t ScanLineAt(std::chrono::microseconds sinceFlip, int height, int refreshRate) {
    if (height <= 0) {
        return -1;
    }
    const std::int64_t period = RefreshPeriod(refreshRate).count();
    // Lines in one refresh: the visible height, a blank of a twentieth of it, and one more, e.g.
    // 480 + 24 + 1 = 505.
    const std::int64_t total = static_cast<std::int64_t>(height) + height / 20 + 1;
    std::int64_t into = sinceFlip.count() % period;
    // The remainder keeps the sign of a negative sinceFlip, so it is moved back into 0 to period -
    // 1.
    if (into < 0) {
        into += period;
    }
    const std::int64_t line = into * total / period;
    return line < height ? static_cast<std::int32_t>(line + 1) : -1;
}

SurfaceTable::SurfaceTable() : lastFlip_(std::chrono::steady_clock::now()), record_(ComposeRecord::FromEnvironment()) {}

SurfaceTable::~SurfaceTable() { DeleteAll(); }

// Reuses the most recently freed slot first, keeping the generation Remove already advanced; a new
// slot starts at generation 1. Returns 0 only when no slot is free and all 65535 exist.
SurfaceId SurfaceTable::Add(Kind kind, int chainPos, Page page, int width, int height, std::uint32_t key) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        if (entries_.size() >= kMaxEntries) {
            return 0;
        }
        entries_.emplace_back();
        index = static_cast<std::uint32_t>(entries_.size() - 1);
    }
    Entry& e = entries_[index];
    e.kind = kind;
    e.chainPos = chainPos;
    e.page = page;
    e.width = width;
    e.height = height;
    e.key = key;
    // The generation is shifted above the one-based index: the first slot's first id is (1 << 16)
    // | 1 = 65537.
    return (static_cast<std::uint32_t>(e.generation) << kIndexBits) | (index + 1);
}

const SurfaceTable::Entry* SurfaceTable::Find(SurfaceId id) const {
    // Add never hands out slot 0, so id 0 and any value whose low 16 bits are 0 fall out here.
    const std::uint32_t slot = id & kIndexMask;
    if (slot == 0 || slot > entries_.size()) {
        return nullptr;
    }
    const Entry& e = entries_[slot - 1];
    // A freed slot, or one reused under a newer generation, refuses the id.
    if (e.kind == Kind::Free || e.generation != (id >> kIndexBits)) {
        return nullptr;
    }
    return &e;
}

void SurfaceTable::Remove(SurfaceId id) {
    // Callers pass only ids Find has accepted, as the index is used unchecked.
    const std::uint32_t index = (id & kIndexMask) - 1;
    Entry& e = entries_[index];
    // The generation runs 1 to 32767 and then back to 1, never 0, which keeps the id positive.
    const std::uint16_t next = e.generation >= kGenerationMax ? 1 : static_cast<std::uint16_t>(e.generation + 1);
    // Resetting the entry makes its kind Free, so Find refuses the slot until Add fills it again.
    e = Entry{};
    e.generation = next;
    free_.push_back(index);
}

// Chain entries follow the rotation: with 3 pages and front_ = 1, the primary (position 0) shows
// page 1 and the first back buffer page 2. A chain entry gets null once pages_ is empty.
const SurfaceTable::Page* SurfaceTable::PageOf(const Entry& e) const {
    if (e.kind == Kind::Offscreen) {
        return &e.page;
    }
    if (pages_.empty()) {
        return nullptr;
    }
    return &pages_[(static_cast<std::size_t>(front_) + static_cast<std::size_t>(e.chainPos)) % pages_.size()];
}

bool SurfaceTable::PagePixels(const Page& page, PixelAccess& access) {
    // A frame composes every layer of every rectangle from pages whose raster objects went cold
    // since the last frame: asking the raster each time was a chain of cache misses a layer.
    const std::uint64_t stamp = DcPixelsStamp();
    // The cached pixels stand until DcPixelsStamp moves; a failure clears the stamp, so the next
    // call asks the raster again.
    if (page.stamp != stamp) {
        if (!AccessDcPixels(page.dc, page.pixels)) {
            page.stamp = 0;
            return false;
        }
        page.stamp = stamp;
    }
    access = page.pixels;
    return true;
}

// The pages are made before the ids, so a failure at either step unwinds everything made so far
// and leaves no chain.
std::int32_t SurfaceTable::CreateChain(int width, int height, int backBuffers, bool sharedPages) {
    if (primary_ != 0) {
        return DDERR_PRIMARYSURFACEALREADYEXISTS;
    }
    if (backBuffers < 0 || backBuffers > kMaxBackBuffers || width < 1 || height < 1 || width > kMaxSurfaceSide ||
        height > kMaxSurfaceSide) {
        return DDERR_INVALIDPARAMS;
    }
    for (int i = 0; i <= backBuffers; ++i) {
        if (sharedPages && i > 0) {
            // A shared chain copies the first page's handles into each further place, so every
            // position resolves to the same DC.
            pages_.push_back(pages_.front());
            continue;
        }
        Page p{};
        if (!MakePage(width, height, sharedPages, p.bitmap, p.dc)) {
            // In a shared chain only the first page can fail here, so pages_ holds no copied
            // handles to free twice.
            for (const Page& made : pages_) {
                FreePage(made.bitmap, made.dc);
            }
            pages_.clear();
            return DDERR_OUTOFMEMORY;
        }
        pages_.push_back(p);
    }
    front_ = 0;
    sharedPages_ = sharedPages;
    // The primary sits at position 0 and the back buffer at 1; a second back buffer has a page but
    // no id of its own.
    primary_ = Add(Kind::Chain, 0, Page{}, width, height, 0);
    back_ = backBuffers > 0 ? Add(Kind::Chain, 1, Page{}, width, height, 0) : 0;
    // DeleteChain removes whichever id was made and frees the pages.
    if (primary_ == 0 || (backBuffers > 0 && back_ == 0)) {
        DeleteChain();
        return DDERR_OUTOFMEMORY;
    }
    lastFlip_ = std::chrono::steady_clock::now();
    return DD_OK;
}

// Zeroing the member makes a second DeleteChain remove nothing.
void SurfaceTable::DeleteChainSurface(SurfaceId& id) {
    if (id != 0) {
        Remove(id);
        id = 0;
    }
}

void SurfaceTable::DeleteChain() {
    DeleteChainSurface(back_);
    DeleteChainSurface(primary_);
    for (const Page& p : pages_) {
        FreePage(p.bitmap, p.dc);
        if (sharedPages_) break;  // one bitmap behind every page
    }
    pages_.clear();
    sharedPages_ = false;
    front_ = 0;
}

// The same rotation as PageOf, giving the page's index in pages_ instead of its handles.
int SurfaceTable::PageIndex(SurfaceId id) const {
    const Entry* e = Find(id);
    if (e == nullptr || e->kind != Kind::Chain || pages_.empty()) {
        return -1;
    }
    return static_cast<int>((static_cast<std::size_t>(front_) + static_cast<std::size_t>(e->chainPos)) % pages_.size());
}

HDC SurfaceTable::PageDc(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= pages_.size()) {
        return {};
    }
    return pages_[static_cast<std::size_t>(index)].dc;
}

// Pages beyond the first count as back buffers, shared chains included.
int SurfaceTable::BackBufferCount() const { return pages_.empty() ? 0 : static_cast<int>(pages_.size()) - 1; }

std::int32_t SurfaceTable::Flip() {
    if (pages_.size() < 2) {
        return DDERR_NOTFLIPPABLE;
    }
    // Advancing front_ hands the first back buffer's page to the primary: with 3 pages, front_
    // goes 0, 1, 2, 0.
    front_ = (front_ + 1) % static_cast<int>(pages_.size());
    lastFlip_ = std::chrono::steady_clock::now();
    return DD_OK;
}

// Each failure leaves id at 0; a page made before Add fails is freed again, so nothing is held.
SurfaceId SurfaceTable::Create(int width, int height, std::uint32_t key, std::int32_t* error) {
    std::int32_t result = DD_OK;
    SurfaceId id = 0;
    Page p{};
    if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
        result = DDERR_INVALIDPARAMS;
    } else if (!MakePage(width, height, false, p.bitmap, p.dc)) {
        result = DDERR_OUTOFMEMORY;
    } else if ((id = Add(Kind::Offscreen, 0, p, width, height, key & 0x00FFFFFFu)) == 0) {
        FreePage(p.bitmap, p.dc);
        result = DDERR_OUTOFMEMORY;
    }
    if (error != nullptr) {
        *error = result;
    }
    return id;
}

bool SurfaceTable::Delete(SurfaceId id) {
    const Entry* e = Find(id);
    if (e == nullptr || e->kind != Kind::Offscreen) {
        return false;
    }
    // The page is freed while the entry can still be read, then Remove advances the generation so
    // this id is refused from then on.
    FreePage(e->page.bitmap, e->page.dc);
    Remove(id);
    return true;
}

void SurfaceTable::DeleteAll() {
    // The chain goes first, so the loop meets only off-screen entries.
    DeleteChain();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.kind == Kind::Offscreen) {
            // The id is rebuilt from the slot's current generation and index + 1, which is what
            // Find accepts.
            Delete((static_cast<std::uint32_t>(e.generation) << kIndexBits) | static_cast<std::uint32_t>(i + 1));
        }
    }
}

int SurfaceTable::OffscreenCount() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.kind == Kind::Offscreen; }));
}

bool SurfaceTable::Valid(SurfaceId id) const { return Find(id) != nullptr; }

HDC SurfaceTable::Dc(SurfaceId id) const {
    const Entry* e = Find(id);
    const Page* p = e != nullptr ? PageOf(*e) : nullptr;
    return p != nullptr ? p->dc : HDC{};
}

bool SurfaceTable::OwnsDc(SurfaceId id, HDC dc) const {
    const Entry* e = Find(id);
    if (e == nullptr || !dc) {
        return false;
    }
    if (e->kind == Kind::Offscreen) {
        return e->page.dc == dc;
    }
    // After flips a chain id may stand for any page, so every page's DC counts as its own.
    return std::any_of(pages_.begin(), pages_.end(), [dc](const Page& p) { return p.dc == dc; });
}

bool SurfaceTable::Size(SurfaceId id, int& width, int& height) const {
    const Entry* e = Find(id);
    if (e == nullptr) {
        return false;
    }
    width = e->width;
    height = e->height;
    return true;
}

std::int32_t SurfaceTable::Blt(SurfaceId dst, int x, int y, int width, int height, SurfaceId src, int srcX, int srcY,
                               std::uint32_t flags) {
    const Entry* d = Find(dst);
    const Entry* s = Find(src);
    if (d == nullptr || s == nullptr) {
        return DDERR_INVALIDOBJECT;
    }
    // Destination and source are clipped together; an empty result is success with nothing drawn.
    Clip c{x, y, width, height, srcX, srcY};
    if (!ClipCopy(c, d->width, d->height, s->width, s->height)) {
        return DD_OK;
    }
    const HDC dstDc = PageOf(*d)->dc;
    const HDC srcDc = PageOf(*s)->dc;
    // A key of 0 means no key, so the flag alone does not turn keying on.
    const bool sourceKey = (flags & SURFACE_SRCCOLORKEY) != 0 && s->key != 0;
    const bool destKey = (flags & SURFACE_DESTCOLORKEY) != 0 && d->key != 0;
    // Without a destination key the raster does the copy, transparent by the source key or plain.
    if (!destKey) {
        const bool ok = sourceKey ? TransparentBlt(dstDc, c.x, c.y, c.w, c.h, srcDc, c.sx, c.sy, c.w, c.h,
                                                   raster::RgbValueToColour(s->key))
                                  : BitBlt(dstDc, c.x, c.y, c.w, c.h, srcDc, c.sx, c.sy, SRCCOPY);
        return ok ? DD_OK : DDERR_OUTOFMEMORY;
    }
    // Only pixels still showing the destination's key take the source; the source rectangle is
    // read out first, as source and destination may be one surface.
    PixelAccess da, sa;
    if (!AccessDcPixels(dstDc, da) || !AccessDcPixels(srcDc, sa)) {
        return DDERR_INVALIDOBJECT;
    }
    // A failed allocation is reported as out of memory instead of escaping as an exception.
    std::vector<std::uint32_t> block;
    try {
        block.resize(static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h));
    } catch (const std::bad_alloc&) {
        return DDERR_OUTOFMEMORY;
    }
    for (int row = 0; row < c.h; ++row) {
        for (int col = 0; col < c.w; ++col) {
            block[static_cast<std::size_t>(row) * c.w + col] = Load(sa, c.sx + col, c.sy + row);
        }
    }
    for (int row = 0; row < c.h; ++row) {
        for (int col = 0; col < c.w; ++col) {
            const std::uint32_t v = block[static_cast<std::size_t>(row) * c.w + col];
            // A pixel is skipped when it equals the source's key or when the destination there
            // does not show its own key; both keys are 24-bit values.
            if ((sourceKey && v == s->key) || Load(da, c.x + col, c.y + row) != d->key) {
                continue;
            }
            Store(da, c.x + col, c.y + row, v);
        }
    }
    return DD_OK;
}

std::int32_t SurfaceTable::Fill(SurfaceId dst, int x, int y, int width, int height, std::uint32_t value,
                                std::uint32_t flags) {
    const Entry* d = Find(dst);
    if (d == nullptr) {
        return DDERR_INVALIDOBJECT;
    }
    // A fill has no source to run out of.
    constexpr int kUnbounded = std::numeric_limits<int>::max();
    // Only the destination limits the fill; with a source start of 0 the source limit never cuts.
    Clip c{x, y, width, height, 0, 0};
    if (!ClipCopy(c, d->width, d->height, kUnbounded, kUnbounded)) {
        return DD_OK;
    }
    PixelAccess da;
    // Fill reaches the pixels through the page cache, unlike Blt's keyed path, which asks the
    // raster on each call.
    if (!PagePixels(*PageOf(*d), da)) {
        return DDERR_INVALIDOBJECT;
    }
    // The top byte is cleared, so stored pixels equal what Load reads back.
    value &= 0x00FFFFFFu;
    const bool destKey = (flags & SURFACE_DESTCOLORKEY) != 0 && d->key != 0;
    if (destKey) {
        for (int row = c.y; row < c.y + c.h; ++row) {
            for (int col = c.x; col < c.x + c.w; ++col) {
                if (Load(da, col, row) == d->key) Store(da, col, row, value);
            }
        }
        return DD_OK;
    }
    // Without a key every pixel of a row is the same: one row made once is copied into each,
    // which is what clearing a whole page at the display start costs.
    const std::vector<std::uint32_t> line(static_cast<std::size_t>(c.w), value);
    const std::size_t bytes = line.size() * sizeof(std::uint32_t);
    // Each row starts stride bytes past the last, at column c.x, 4 bytes a pixel.
    for (int row = c.y; row < c.y + c.h; ++row) {
        std::memcpy(da.topRow + da.stride * row + 4 * static_cast<std::ptrdiff_t>(c.x), line.data(), bytes);
    }
    return DD_OK;
}

std::int32_t SurfaceTable::Compose(SurfaceId dst, int x, int y, int width, int height, std::uint32_t fill,
                                   const ComposeLayer* layers, int count) {
    const Entry* d = Find(dst);
    if (d == nullptr) {
        return DDERR_INVALIDOBJECT;
    }
    // The fill's rectangle, which every layer is cut to.
    constexpr int kUnbounded = std::numeric_limits<int>::max();
    // r becomes the clipped target rectangle; when it is empty or the pixels cannot be reached,
    // the plain Fill decides the result.
    Clip r{x, y, width, height, 0, 0};
    PixelAccess da;
    if (!ClipCopy(r, d->width, d->height, kUnbounded, kUnbounded) || !PagePixels(*PageOf(*d), da)) {
        return Fill(dst, x, y, width, height, fill, 0);
    }
    // One pass where every layer is a 32-bit bitmap apart from the destination's, keyed by its
    // source key at most; otherwise the fill and the copies one after the other.
    bool onePass = da.bitsPerPixel == 32 && ClipCopy(r, da.width, da.height, kUnbounded, kUnbounded);
    const std::uint8_t* const dstBegin = da.topRow;
    const std::uint8_t* const dstEnd = da.topRow + da.stride * da.height;
    std::vector<ComposePiece>& pieces = composePieces_;
    pieces.clear();
    // Begin gives the record for this call, or null, and then nothing is noted.
    ComposeRecord* const record = record_ ? record_->Begin() : nullptr;
    for (int i = 0; i < count && onePass; ++i) {
        const ComposeLayer& l = layers[i];
        const Entry* s = Find(l.source);
        if (s == nullptr) {
            continue;
        }
        PixelAccess sa;
        // Destination keys need the per-pixel test Blt does, and only 32-bit sources go to
        // ComposeRect, so either ends the one pass.
        if ((l.flags & SURFACE_DESTCOLORKEY) != 0 || !PagePixels(*PageOf(*s), sa) || sa.bitsPerPixel != 32) {
            onePass = false;
            break;
        }
        // A source whose bytes overlap the destination's, as when a layer reads the destination
        // itself, cannot be read while the rectangle is written, so it also ends the one pass.
        if (sa.topRow < dstEnd && dstBegin < sa.topRow + sa.stride * sa.height) {
            onePass = false;
            break;
        }
        // Blt's clipping (both surfaces, both bitmaps), then the rectangle's.
        Clip c{l.x, l.y, l.width, l.height, l.srcX, l.srcY};
        // Each side is cut to the smaller of entry size and bitmap size, so a piece never reads or
        // writes outside either.
        if (!ClipCopy(c, std::min(d->width, da.width), std::min(d->height, da.height), std::min(s->width, sa.width),
                      std::min(s->height, sa.height))) {
            continue;
        }
        // Intersection with r: for a layer at x 10, width 50 and r at x 30, width 100, the piece
        // spans 30 to 60.
        const int left = std::max(c.x, r.x);
        const int top = std::max(c.y, r.y);
        const int right = std::min(c.x + c.w, r.x + r.w);
        const int bottom = std::min(c.y + c.h, r.y + r.h);
        if (left >= right || top >= bottom) {
            continue;
        }
        ComposePiece p;
        p.x = left;
        p.y = top;
        p.width = right - left;
        p.height = bottom - top;
        // The source pointer moves by the offset the piece start moved from the layer's start:
        // left - c.x columns and top - c.y rows past (c.sx, c.sy).
        p.source = sa.topRow + sa.stride * (c.sy + top - c.y) + 4 * static_cast<std::ptrdiff_t>(c.sx + left - c.x);
        p.stride = sa.stride;
        p.keyed = (l.flags & SURFACE_SRCCOLORKEY) != 0 && s->key != 0;
        p.key = raster::ColourToRgbValue(raster::RgbValueToColour(s->key));
        pieces.push_back(p);
        if (record != nullptr) record->Piece(l.source, sa, c.sx + left - c.x, c.sy + top - c.y);
    }
    if (!onePass) {
        // The fill and then each layer through Blt; the first failing result is kept and later
        // ones are dropped.
        std::int32_t result = Fill(dst, x, y, width, height, fill, 0);
        for (int i = 0; i < count; ++i) {
            const ComposeLayer& l = layers[i];
            // Each copy cut to the rectangle, as the one pass cuts it.
            Clip c{l.x, l.y, l.width, l.height, l.srcX, l.srcY};
            const int left = std::max(c.x, r.x);
            const int top = std::max(c.y, r.y);
            // The ends are summed in 64 bits, as these layer rectangles are not clipped yet.
            const int right = std::min<std::int64_t>(std::int64_t{c.x} + c.w, std::int64_t{r.x} + r.w);
            const int bottom = std::min<std::int64_t>(std::int64_t{c.y} + c.h, std::int64_t{r.y} + r.h);
            if (left >= right || top >= bottom) {
                continue;
            }
            const std::int32_t one =
                Blt(dst, left, top, right - left, bottom - top, l.source, c.sx + left - c.x, c.sy + top - c.y, l.flags);
            if (result == DD_OK) {
                result = one;
            }
        }
        return result;
    }
    // The record sees the final rectangle and pieces before ComposeRect writes them.
    if (record != nullptr) record->Call(r.x, r.y, r.w, r.h, fill, pieces);
    // Pieces arrive in layer order, bottom first; composeWork_ is reused between calls.
    ComposeRect(PixelRows{da.topRow, da.stride, da.width, da.height}, r.x, r.y, r.w, r.h, fill, pieces.data(),
                static_cast<int>(pieces.size()), composeWork_);
    return DD_OK;
}

}  // namespace plat
