/*
 * Copies rectangles between device contexts and engine surfaces for the picture code, with
 * optional 1-bit masks beside the pictures. CopyRectEx packs its arguments into a Copy and runs
 * one of thirteen modes, each a short sequence of raster operations sent through BlitSurfaceDC.
 * CopyRectClipped first trims the rectangle to the shared clip state, and BlitFromBuffer tiles a
 * picture box. BlitSurfaceDC borrows surface DCs from the engine only for the length of one blit.
 * While trains are in motion and no drawing step is running, it splits copies into bands with a
 * drawing step after each.
 */
#include "program/core/pictures/canvas_copy.h"

#include <algorithm>

#include "program/core/pictures/canvas_buffers.h"
#include "program/core/pictures/canvas_hooks.h"
#include "program/core/pictures/canvas_memdc.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/pictures/pictures_part.h"

namespace yov {
namespace {

constexpr int32_t kSiteStepBeforeBands = 11601;
constexpr int32_t kSiteStepAfterBand = 11602;
constexpr int32_t kSiteStepAfterCopy = 11701;
constexpr int32_t kSiteClipped = 12001;
constexpr int32_t kSiteBehindBuffer = 32020;
// Pixels per band: a plain SRCCOPY band may hold more pixels than a band of any other raster
// operation.
constexpr int32_t kBandPixelsCopy = 20000;
constexpr int32_t kBandPixelsOther = 6000;

plat::HDC Dc(int32_t value) { return plat::HDC::FromValue(value); }

// Whether rop uses the source. The ternary code in bits 16 to 23 has one bit per pattern, source
// and destination combination, and shifting it by 2 lines the source-set bits up with the
// source-clear ones. With the usual codes, SRCCOPY (0xCC) gives 0x33 against 0x00, so it reads the
// source; PATCOPY (0xF0) gives 0x30 against 0x30, so it does not.
bool readsSource(uint32_t rop) {
    const uint32_t code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

// The DC to draw with: a surface's, lent for the lifetime of this object, or the DC itself.
class LentDc {
public:
    // With a surface, the DC comes from the engine and must be handed back; without one, the plain
    // DC value is wrapped and nothing is released.
    LentDc(int32_t dc, LvHandle surface) : surface_(surface) {
        dc_ = surface != 0 ? plat::HDC(lv::GetDDC(surface)) : Dc(dc);
    }
    ~LentDc() {
        if (surface_ != 0 && dc_) lv::ReleaseDDC(surface_, dc_.id);
    }
    LentDc(const LentDc&) = delete;
    LentDc& operator=(const LentDc&) = delete;
    plat::HDC get() const { return dc_; }

private:
    LvHandle surface_;
    plat::HDC dc_;
};

// A draw buffer given back however the copy ends.
class ScratchBuffer {
public:
    // A failed allocation leaves buffer_ at 0, and AllocDrawBuffer has already told the user.
    // Otherwise GetBufferData fills in the strip's DC and the slice's position inside it.
    ScratchBuffer(int32_t width, int32_t height, int32_t site) : buffer_(AllocDrawBuffer(width, height, 0, site)) {
        if (buffer_ != 0) lv::GetBufferData(buffer_, &dc_, nullptr, &x_, &y_, nullptr);
    }
    ~ScratchBuffer() { FreeDrawBuffer(buffer_); }
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    // Check this before drawing. Draw at x() and y(), because the slice starts at that offset
    // within the strip and not at 0,0.
    bool valid() const { return buffer_ != 0 && dc_ != 0; }
    int32_t dc() const { return static_cast<int32_t>(dc_); }
    int32_t x() const { return x_; }
    int32_t y() const { return y_; }

private:
    LvHandle buffer_;
    LvHandle dc_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;
};

// The arguments of one CopyRectEx, and its steps.
struct Copy {
    // destMaskDc is 0 when the caller's mask flag was 0. That makes maskCopied, maskOred and the
    // mask steps of modes 5 and 13 do nothing.
    int32_t destDc, destMaskDc, x, y, width, height, sourceDc, sourceMaskDc, sourceX, sourceY;
    LvHandle destSurface, sourceSurface;
    int32_t site;

    // A picture step: the destination (or its surface) from a source at the source position.
    void toDest(int32_t source, LvHandle surface, uint32_t rop, plat::HBRUSH brush = {}) const {
        BlitSurfaceDC(destDc, x, y, width, height, source, sourceX, sourceY, rop, destSurface, surface, brush, site);
    }
    // The same on the destination DC alone.
    void toDestDc(int32_t source, int32_t fromX, int32_t fromY, uint32_t rop) const {
        BlitSurfaceDC(destDc, x, y, width, height, source, fromX, fromY, rop, 0, 0, {}, site);
    }
    // The source masked in place, in its DC or in the surface that stands for it.
    void onSource(int32_t source, int32_t fromX, int32_t fromY, uint32_t rop) const {
        BlitSurfaceDC(sourceDc, sourceX, sourceY, width, height, source, fromX, fromY, rop, sourceSurface, 0, {}, site);
    }
    void toMask(int32_t source, uint32_t rop) const {
        BlitSurfaceDC(destMaskDc, x, y, width, height, source, sourceX, sourceY, rop, 0, 0, {}, site);
    }

    // The destination mask after the copies: the source mask copied (modes 1, 6 to 8) or
    // ORed in (modes 2 to 4, 12); white where there is no source mask.
    void maskCopied() const {
        if (destMaskDc == 0) return;
        if (sourceMaskDc != 0) {
            toMask(sourceMaskDc, plat::SRCCOPY);
        } else {
            toMask(0, plat::WHITENESS);
        }
    }
    void maskOred() const {
        if (destMaskDc == 0) return;
        if (sourceMaskDc != 0) {
            toMask(sourceMaskDc, plat::SRCPAINT);
        } else {
            toMask(0, plat::WHITENESS);
        }
    }

    // Mode 5: a negative destination width that starts at the right-hand column flips the picture
    // left to right. For example, x 10 with width 4 writes the source's columns to 13, 12, 11 and
    // 10.
    void mirrored() const {
        {
            const LentDc dest(destDc, destSurface);
            const LentDc source(sourceDc, sourceSurface);
            plat::StretchBlt(dest.get(), x + width - 1, y, -width, height, source.get(), sourceX, sourceY, width,
                             height, plat::SRCCOPY);
        }
        // The mask is mirrored only when both masks exist; otherwise the destination mask keeps
        // what it had.
        if (destMaskDc != 0 && sourceMaskDc != 0) {
            plat::StretchBlt(Dc(destMaskDc), x + width - 1, y, -width, height, Dc(sourceMaskDc), sourceX, sourceY,
                             width, height, plat::SRCCOPY);
        }
    }

    // Mode 12 draws the source behind what the destination already shows. The source is copied
    // into a scratch buffer and cut there by the destination mask (kRopAndNotSource). The
    // destination is then ANDed with its own mask and the buffer is ORed in. A failed buffer skips
    // the whole mode, masks included.
    void behindThroughBuffer() const {
        const ScratchBuffer buffer(width, height, site);
        if (!buffer.valid()) return;
        BlitSurfaceDC(buffer.dc(), buffer.x(), buffer.y(), width, height, sourceDc, sourceX, sourceY, plat::SRCCOPY, 0,
                      0, {}, site);
        BlitSurfaceDC(buffer.dc(), buffer.x(), buffer.y(), width, height, destMaskDc, x, y, kRopAndNotSource, 0, 0, {},
                      site);
        toDestDc(destMaskDc, x, y, plat::SRCAND);
        toDestDc(buffer.dc(), buffer.x(), buffer.y(), plat::SRCPAINT);
        maskOred();
    }

    // Modes outside 1 to 13 do nothing. Mode 2 and mode 4 change the source DC itself, and mode 9
    // reads the DC arguments as a colour and a raster operation, so callers must pass what the
    // mode expects.
    void run(int32_t mode) const {
        switch (mode) {
        case 1:
            toDest(sourceDc, sourceSurface, plat::SRCCOPY);
            maskCopied();
            break;
        case 2:
            // Without a source mask there is nothing to cut, so mode 2 becomes a plain mode 1
            // copy.
            if (sourceMaskDc == 0) {
                run(1);
                break;
            }
            // This masks the source in its own DC, so mode 2 changes the caller's source picture.
            onSource(sourceMaskDc, sourceX, sourceY, plat::SRCAND);
            toDest(sourceMaskDc, 0, kRopAndNotSource);
            toDest(sourceDc, sourceSurface, plat::SRCPAINT);
            maskOred();
            break;
        case 3:
            // With two surfaces, the engine copies surface to surface (flag 1) and every mask step
            // is skipped.
            if (destSurface != 0 && sourceSurface != 0) {
                lv::DDBlt(destSurface, x, y, width, height, sourceSurface, sourceX, sourceY, 1, site);
                break;
            }
            if (sourceMaskDc != 0) toDest(sourceMaskDc, 0, kRopAndNotSource);
            toDest(sourceDc, sourceSurface, plat::SRCPAINT);
            maskOred();
            break;
        case 4:
            // Mode 4 cuts the source in place by the destination mask, ANDs the destination with
            // its own mask, ORs the cut source in, and then ORs the masks.
            onSource(destMaskDc, x, y, kRopAndNotSource);
            toDestDc(destMaskDc, x, y, plat::SRCAND);
            toDest(sourceDc, sourceSurface, plat::SRCPAINT);
            maskOred();
            break;
        case 5: mirrored(); break;
        case 6:
        case 7:
        case 8:
            toDest(sourceDc, 0, plat::SRCCOPY);  // a source surface stands in only in modes 1 to 4
            toDest(sourceMaskDc, 0, plat::SRCAND);
            if (mode != 6) {
                // Mode 7 asks the show for brush 1 and mode 8 for brush 2; with no show hooks the
                // brush is empty.
                const plat::HBRUSH brush = showBrush(mode - 6);
                toDest(sourceMaskDc, 0, kRopBrushWhereClear, brush);
            }
            maskCopied();
            break;
        case 9:
            // Mode 9 reads sourceDc as the fill colour and sourceMaskDc as the raster operation
            // applied to the destination mask.
            FillRectColor(Dc(destDc), Dc(destMaskDc), x, y, width, height, static_cast<plat::COLORREF>(sourceDc),
                          static_cast<uint32_t>(sourceMaskDc), site);
            break;
        case 10: toDestDc(sourceDc, sourceX, sourceY, plat::SRCAND); break;
        case 11: toDestDc(sourceDc, sourceX, sourceY, plat::SRCPAINT); break;
        case 12: behindThroughBuffer(); break;
        case 13:
            // BLACKNESS reads no source, so the source of 0 passes the check in BlitSurfaceDC.
            toDestDc(0, 0, 0, plat::BLACKNESS);
            if (destMaskDc != 0) toMask(0, plat::BLACKNESS);
            break;
        default: break;
        }
    }
};

}  // namespace

void BlitSurfaceDC(int32_t destDc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceDc,
                   int32_t sourceX, int32_t sourceY, uint32_t rop, LvHandle destSurface, LvHandle sourceSurface,
                   plat::HBRUSH select, int32_t) {
    // Draws nothing when there is no destination or the rectangle is empty. It also draws nothing
    // when the operation reads a source and neither a source DC nor a source surface is given.
    if ((destDc == 0 && destSurface == 0) || width < 1 || height < 1) return;
    const bool withSource = readsSource(rop);
    if (withSource && sourceDc == 0 && sourceSurface == 0) return;

    // Each band borrows and returns its DCs and selects the brush only for its own blit. No
    // surface DC is held across the drawing steps between bands.
    auto copyRows = [&](int32_t row, int32_t rows) {
        const LentDc dest(destDc, destSurface);
        const LentDc source(withSource ? sourceDc : 0, withSource ? sourceSurface : 0);
        const plat::HBRUSH old = select ? plat::SelectObject(dest.get(), select) : plat::HBRUSH{};
        plat::BitBlt(dest.get(), x, y + row, width, rows, source.get(), sourceX, sourceY + row, rop);
        if (old) plat::SelectObject(dest.get(), old);
    };

    // Copies in one piece when trainsInMotion reports 0 or a drawing step is already running; in
    // the latter case drawingStep would not step anyway.
    if (trainsInMotion() == 0 || stepInProgress()) {
        copyRows(0, height);
        return;
    }
    // Example: width 400 gives 50 rows per band for SRCCOPY and 15 rows for other operations. A
    // width larger than the band size still moves one row per band. Height 120 with SRCCOPY then
    // runs as bands of 50, 50 and 20 rows.
    const int32_t rowsPerBand =
        std::max(1, ((rop & 0xFFFFFF) == plat::SRCCOPY ? kBandPixelsCopy : kBandPixelsOther) / width);
    drawingStep(kSiteStepBeforeBands);
    for (int32_t row = 0; row < height; row += rowsPerBand) {
        copyRows(row, std::min(rowsPerBand, height - row));
        drawingStep(kSiteStepAfterBand);
    }
}

void CopyRectEx(int32_t destDc, int32_t destMaskDc, int32_t x, int32_t y, int32_t width, int32_t height,
                int32_t sourceDc, int32_t sourceMaskDc, int32_t sourceX, int32_t sourceY, int32_t mode,
                int32_t maskFlag, LvHandle destSurface, LvHandle sourceSurface, int32_t site) {
    if (width < 1 || height < 1) return;
    // A mask flag of 0 hands every mode a destination mask of 0.
    const Copy copy{destDc,      maskFlag != 0 ? destMaskDc : 0,
                    x,           y,
                    width,       height,
                    sourceDc,    sourceMaskDc,
                    sourceX,     sourceY,
                    destSurface, sourceSurface,
                    site};
    copy.run(mode);
    // Every copy of a non-empty rectangle ends with a drawing step, even for an unknown mode.
    drawingStep(kSiteStepAfterCopy);
}

ClipState& clipState() { return *program().pictures->clipState; }

void CopyRectClipped(int32_t destDc, int32_t destMaskDc, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t destXOrigin, int32_t destYOrigin, int32_t mode, LvHandle destSurface) {
    // Clips against the shared clip rectangle, then turns y so that positions count upward from
    // destYOrigin and c.yOrigin. Example: x 10, width 50, y 5, height 20 against a clip of 0..40
    // by 0..100 keeps columns 10 to 40 and rows 5 to 25. The result is a 30 x 20 copy that lands
    // at destination row destYOrigin - 25.
    const ClipState& c = clipState();
    const int32_t left = std::max(x, c.left);
    const int32_t top = std::max(y, c.top);
    const int32_t right = std::min(x + width, c.right);
    const int32_t bottom = std::min(y + height, c.bottom);
    if (right <= left || bottom <= top) return;
    // The source is always the clip state's own DC and mask, with no source surface, and the
    // destination mask is always kept (mask flag 1).
    CopyRectEx(destDc, destMaskDc, left + destXOrigin, destYOrigin - bottom, right - left, bottom - top, c.sourceDc,
               c.sourceMaskDc, left + c.sourceXOffset, c.yOrigin - bottom, mode, 1, destSurface, 0, kSiteClipped);
}

int32_t BlitFromBuffer(const PictureBox& box, int32_t destDc, int32_t destMaskDc, int32_t x, int32_t y,
                       int32_t totalWidth, int32_t heightLimit, bool behind) {
    // Returns the number of rows drawn, or 0 when nothing was drawn.
    if (box.width < 1 || box.height < 1 || totalWidth < 1) return 0;
    int32_t height = box.height;
    // A limit of 0 treats y as the bottom edge and draws the whole box above it. A positive limit
    // below the box height keeps only the top rows. A negative limit makes the height negative, so
    // nothing is drawn.
    if (heightLimit == 0) {
        y -= box.height;
    } else if (heightLimit < height) {
        height = heightLimit;
    }
    if (height < 1) return 0;
    const plat::HDC dest = Dc(destDc);
    if (!behind) {
        // Tiles the box across totalWidth: a box width of 100 and a total of 250 give copies of
        // 100, 100 and 50 columns.
        for (int32_t x0 = 0; x0 < totalWidth; x0 += box.width) {
            plat::BitBlt(dest, x + x0, y, std::min(totalWidth - x0, box.width), height, box.dc, 0, 0, plat::SRCCOPY);
        }
    } else {
        // Behind mode needs a scratch buffer; without one, nothing is drawn and the mask is left
        // untouched.
        const ScratchBuffer buffer(box.width, box.height, kSiteBehindBuffer);
        if (!buffer.valid()) return 0;
        const plat::HDC bufferDc = Dc(buffer.dc());
        for (int32_t x0 = 0; x0 < totalWidth; x0 += box.width) {
            const int32_t band = std::min(totalWidth - x0, box.width);
            plat::BitBlt(bufferDc, buffer.x(), buffer.y(), band, height, box.dc, 0, 0, plat::SRCCOPY);
            plat::BitBlt(bufferDc, buffer.x(), buffer.y(), band, height, Dc(destMaskDc), x + x0, y, kRopAndNotSource);
            plat::BitBlt(dest, x + x0, y, band, height, bufferDc, buffer.x(), buffer.y(), plat::SRCPAINT);
        }
    }
    // In both modes the destination mask becomes opaque over the whole drawn area.
    if (destMaskDc != 0) plat::PatBlt(Dc(destMaskDc), x, y, totalWidth, height, plat::WHITENESS);
    return height;
}

}  // namespace yov
