/*
 * Renders one stock entry's picture into the shared WPic memory bitmap, sized to that picture and
 * cleared to white. GenWImg checks the entry index and then takes one of two paths. If the entry's
 * FileIndex is at or above kNoPictureFile, the picture is composed through the stock-part loader.
 * Otherwise the entry's own picture reference is drawn. Both paths call sizeWPic before copying
 * pixels. The shared TransparentColor is saved and restored around either path, even when an
 * exception escapes.
 */
#include "program/stock/stock_image.h"

#include <string>

#include "platform/raster.h"
#include "program/core/pictures/anim_pools.h"
#include "program/core/pictures/canvas.h"
#include "program/core/pictures/picture_ref.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/program_error.h"
#include "program/scene/picture_slot.h"
#include "program/scene/stock_picture.h"
#include "program/stock/stock_part.h"

namespace yov {

namespace {

constexpr int16_t kNoPictureFile = 32765;
constexpr int32_t kSiteWPic = 15007;

// WPic at the picture's size, cleared to white.
void sizeWPic(int32_t width, int32_t height) {
    PictureBox& p = WPic();
    // The memory DC is rebuilt only when it is missing or has a different size; otherwise the
    // existing one is painted white and reused.
    if (p.box.dc.id == 0 || p.width != width || p.height != height) {
        DeleteMemoryDC(p.box);
        CreateMemoryDC(width, height, 32, p.box, plat::WHITENESS, kSiteWPic);
        p.width = width;
        p.height = height;
    } else {
        plat::PatBlt(p.box.dc, 0, 0, width, height, plat::WHITENESS);
    }
}

bool composed(int32_t n) {
    // Errors while building are the picture services' to tell; here they only mean "no".
    const int32_t partMark = picParts().StackCount;
    const int32_t slotMark = pictureSlots().StackCount;
    UseCanvas(7, kVehicleTransparent, 0, 0, 0);
    currentCanvas().fillPosition = 0;
    bool done = false;
    try {
        const int32_t part = LoadStockEntryPicture(n, u"");
        if (part != 0 && picParts().valid(part)) {
            const PicPart p = picParts()[part];
            if (p.Width > 0 && p.PartHeight > 0) {
                sizeWPic(p.Width, p.PartHeight);
                const CurrentCanvas& c = currentCanvas();
                // Copies the part's rectangle, read from the canvas picture DC at (SrcX, PartY),
                // to WPic's origin.
                plat::BitBlt(WPic().box.dc, 0, 0, p.Width, p.PartHeight, c.pictureDc, p.SrcX, p.PartY, plat::SRCCOPY);
                done = true;
            }
        }
    } catch (const ProgramError& e) {
        // A reported error is first released to the mark and then rethrown for the caller; any
        // other error leaves done false.
        if (e.number() == error_number::kReported) {
            ReleaseToMark(partMark, slotMark);
            throw;
        }
    } catch (const std::exception&) {}
    // Only what this build made goes: other pictures on the stacks stay.
    ReleaseToMark(partMark, slotMark);
    return done;
}

bool ownPicture(int32_t n) {
    // Only this path overrides TransparentColor; GenWImg puts back the caller's value afterwards.
    programState().Shared.TransparentColor = static_cast<int32_t>(kVehicleTransparent);
    try {
        std::u16string name;
        OpenPictureRef(name, 0, n);
        const PictureRef r = pictureRef();
        if (r.PicRefWidth < 1 || r.PicRefHeight < 1) return false;
        // When PicRefCell is nonzero, the cell's width and height are used instead of the whole
        // picture's.
        const int32_t width = r.PicRefCell != 0 ? r.PicRefCellWidth : r.PicRefWidth;
        const int32_t height = r.PicRefCell != 0 ? r.PicRefCellHeight : r.PicRefHeight;
        sizeWPic(width, height);
        DrawPicturePart(r.PicRefCache, WPic().box.dc.id, 0, 0, 0, width, height, name, 0);
        return true;
    } catch (const ProgramError& e) {
        if (e.number() == error_number::kReported) throw;
    } catch (const std::exception&) {}
    return false;
}

}  // namespace

PictureBox& WPic() { return *program().stock->picture; }

void FreeWPic() {
    PictureBox& p = WPic();
    DeleteMemoryDC(p.box);
    p = PictureBox{};
}

bool GenWImg(int32_t n) {
    ProgramState& st = programState();
    // Valid n runs from 1 to StockCount and must exist in the stock array; otherwise the result is
    // false and TransparentColor is untouched.
    if (n < 1 || n > st.Shared.StockCount || !st.Arrays.Stock.has(n)) return false;
    const int32_t background = st.Shared.TransparentColor;
    bool done = false;
    try {
        done = st.Arrays.Stock[n].FileIndex >= kNoPictureFile ? composed(n) : ownPicture(n);
    } catch (...) {
        st.Shared.TransparentColor = background;
        throw;
    }
    st.Shared.TransparentColor = background;
    return done;
}

}  // namespace yov
