// A vehicle picture being built: the engine library started for buffers, bracket search,
// alias lists and the animation compiler; pictures are rows of letters that a stand-in for
// the engine's masked drawing paints; the base picture stands on canvas 1 as the current part.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "picture_ref_fixture.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/pictures/anim_pools.h"
#include "program/core/pictures/canvas.h"
#include "program/core/pictures/canvas_buffers.h"
#include "program/core/state/program_state.h"
#include "program/core/params/param_table.h"
#include "program/core/pictures/picture_build_state.h"
#include "program/scene/picture_slot.h"
#include "program/scene/placed_pictures.h"
#include "program/scene/vehicle_build.h"
#include "program/scene/vehicle_picture.h"
#include "program/core/startup/engine_events.h"

namespace vehicle_test {

// Letters of the golden pictures: '.' black, and distinct colours.
inline plat::COLORREF Colour(char c) {
    // Any letter not listed, '.' among them, gives black, so an unknown letter reads back as '.'.
    switch (c) {
    case 'w': return plat::RGB(255, 255, 255);
    case 'r': return plat::RGB(255, 0, 0);
    case 'g': return plat::RGB(0, 255, 0);
    case 'b': return plat::RGB(0, 0, 255);
    case 'y': return plat::RGB(255, 255, 0);
    case 'k': return plat::RGB(32, 32, 32);
    case 'c': return plat::RGB(0, 255, 255);
    default: return plat::RGB(0, 0, 0);
    }
}
inline char Letter(plat::COLORREF v) {
    // The search runs in this order, so black always reads as '.', and a colour outside the table
    // reads as '?'.
    for (char c : std::string(".wrgbykc"))
        if (Colour(c) == v) return c;
    return '?';
}

// Rows of letters of a rectangle of dc; with a mask, transparent pixels read as '_'.
inline std::vector<std::string> ReadRows(plat::HDC dc, plat::HDC mask, int x, int y, int w, int h) {
    std::vector<std::string> rows;
    for (int r = 0; r < h; ++r) {
        std::string row;
        // A pixel reads '_' only when a mask is given (non-zero id) and its mask pixel is 0;
        // without a mask, a transparent pixel painted black reads as '.'.
        for (int c = 0; c < w; ++c)
            row += mask.id != 0 && plat::GetPixel(mask, x + c, y + r) == 0 ? '_'
                                                                           : Letter(plat::GetPixel(dc, x + c, y + r));
        rows.push_back(row);
    }
    return rows;
}

// Paints rows ('_' transparent) into dc and mask at x, y; over: through the rows' own mask,
// leaving what lies under their transparent pixels.
inline void PaintRows(plat::HDC dc, plat::HDC mask, int x, int y, const std::vector<std::string>& rows,
                      bool over = false) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            // With over, a '_' pixel is skipped and dc and mask keep what was there; without it,
            // the pixel is written black in dc and 0 in the mask. Every other pixel is opaque and
            // turns white in the mask.
            const bool clear = rows[r][c] == '_';
            if (clear && over) continue;
            plat::SetPixelV(dc, x + static_cast<int>(c), y + static_cast<int>(r), clear ? 0 : Colour(rows[r][c]));
            if (mask.id != 0)
                plat::SetPixelV(mask, x + static_cast<int>(c), y + static_cast<int>(r),
                                clear ? 0 : plat::RGB(255, 255, 255));
        }
}

class VehiclePictureTest : public picref_test::PictureRefTest {
protected:
    void SetUp() override {
        PictureRefTest::SetUp();
        // The engine library must start for the buffers, bracket search, alias lists and animation
        // compiler the tests use; if it fails, the test stops here.
        ASSERT_EQ(yov::InitEngineOnProgramArrays(nullptr, nullptr), 0);
        yov::ForgetBufferClasses();
        // Each message code gets an English text, with %1 where the build puts its argument, so
        // tests can compare errors as readable strings.
        for (const auto& [key, text] :
             std::map<std::u16string, std::u16string>{{u"MISB", u"Missing closing bracket in: %1"},
                                                      {u"MISD", u"Missing door parameters for %1"},
                                                      {u"OPNP", u"%1 does not fit into the picture"},
                                                      {u"OPOA", u"Operation out of picture area"},
                                                      {u"ABNF", u"ABC %1 not found"},
                                                      {u"PNAB", u"Picture %1 not an ABC"},
                                                      {u"EANIM", u"Error in animation program"},
                                                      {u"TEM", u"Too many pantograph elements"},
                                                      {u"ANPAR", u"Text after the closing parenthesis: %1"}})
            core_test::defaultTexts()[key] = text;
        pictures_.draw = [this](int32_t offset, LvHandle dc, LvHandle mask, int32_t x, int32_t y, int32_t, int32_t,
                                int32_t, int32_t, int32_t) {
            auto it = byOffset_.find(offset);
            if (it == byOffset_.end()) return -10501;
            PaintRows(plat::HDC{dc}, plat::HDC{mask}, x, y, it->second, true);
            return 0;
        };
        // Pictures are found by their bare name, whatever folder and extension the reference adds.
        pictures_.look = [this](const std::string& name, LvHandle, int16_t* w, int16_t* h, int32_t* offset, int32_t) {
            // The name is cut after its last '/' or '\', then a trailing upper-case ".GIF" is
            // dropped: "C:\pics\TRAM.GIF" becomes "TRAM.GIF" and then "TRAM". A lower-case ".gif"
            // stays on and is not found.
            std::string bare =
                name.substr(name.find_last_of("\\/") == std::string::npos ? 0 : name.find_last_of("\\/") + 1);
            if (bare.size() > 4 && bare.compare(bare.size() - 4, 4, ".GIF") == 0) bare.resize(bare.size() - 4);
            auto it = answers_.find(bare);
            // For an unknown name, -10501 is returned and w, h and offset are left untouched.
            if (it == answers_.end()) return -10501;
            *w = it->second.width;
            *h = it->second.height;
            *offset = it->second.offset;
            return it->second.result;
        };
        // Every stock entry from AddPicture is put in this one file.
        stockFile_ = AddFile(1, u"/nowhere");
        // The global build state, slots, pools and parameters are reset so that each test starts
        // from empty.
        yov::vehicleBuild() = {};
        yov::pictureSlots() = {};
        yov::ClearPicturePools();
        yov::paramTable().ClearParams();
    }
    void TearDown() override {
        // Pools and slots are cleared before canvas 1 is freed and the library closed, in reverse
        // order of SetUp.
        yov::ClearPicturePools();
        yov::pictureSlots() = {};
        yov::FreeCanvas(1);
        yov::lv::CloseDLL();
        PictureRefTest::TearDown();
    }

    // A picture by name (and a stock entry of that name, with its description).
    void AddPicture(const std::string& name, const std::vector<std::string>& rows, std::u16string description = u"") {
        // Offsets count up from 1 with the number of stored pictures, so the third picture gets
        // offset 3. A repeated name gets a new offset and the lookup answer points to the newest
        // rows.
        const int32_t offset = static_cast<int32_t>(byOffset_.size()) + 1;
        byOffset_[offset] = rows;
        // Width comes from the first row, so rows must not be empty. These are the size and offset
        // that look hands back for the name.
        answers_[name] = {1, static_cast<int16_t>(rows[0].size()), static_cast<int16_t>(rows.size()), offset};
        // The entry's name and text are both the picture name, and Text3 holds the description.
        const int32_t e = AddEntry(picref_test::u16(name), stockFile_, picref_test::u16(name));
        Entry(e).Text3 = std::move(description);
    }

    // The base picture on canvas 1 (two variants' room) as the current part.
    void Base(const std::vector<std::string>& rows) {
        // The canvas is twice as wide as the base so that variant 1 lies beside variant 0: a 4×3
        // base gives an 8×3 canvas with the rows painted at x 0 and x 4.
        width_ = static_cast<int>(rows[0].size());
        height_ = static_cast<int>(rows.size());
        yov::UseCanvas(1, 0, 2 * width_, height_, 0);
        const yov::CurrentCanvas& c = yov::currentCanvas();
        PaintRows(c.pictureDc, c.maskDc, 0, 0, rows);
        PaintRows(c.pictureDc, c.maskDc, width_, 0, rows);
        // The new part becomes current, and its Width and PartHeight are the size of one variant,
        // not of the whole canvas.
        part_ = yov::AllocPicPart(0);
        yov::picParts().CurPart = part_;
        yov::PicPart& p = yov::picParts()[part_];
        p.Width = width_;
        p.PartHeight = height_;
    }
    std::vector<std::string> Picture(int variant = 0) const {
        const yov::CurrentCanvas& c = yov::currentCanvas();
        // The variant picks its half of the canvas: for a width of 4, variant 1 reads columns 4 to
        // 7.
        return ReadRows(c.pictureDc, c.maskDc, variant * width_, 0, width_, height_);
    }
    void Build(std::u16string_view description, uint8_t variant = 0, int32_t flags = 0) {
        int32_t value = 0;
        // The value the build writes back is dropped.
        yov::BuildVehiclePicture(description, value, variant, flags);
    }
    std::u16string BuildError(std::u16string_view description) {
        // The error is taken from a build of description with variant 0 and no flags.
        return ErrorOf([&] { Build(description); });
    }
    yov::PicPart& Part() { return yov::picParts()[part_]; }
    // Frame k of a slot as rows.
    static std::vector<std::string> Frame(int32_t slot, int k) {
        const yov::PictureSlot& s = yov::pictureSlots()[slot];
        // at throws std::out_of_range when the slot has no frame k.
        const yov::SlotFrame& f = s.Frames.at(static_cast<size_t>(k));
        // The frame's DC and MaskDC are turned into handle ids and read at the frame's X, Y with
        // the slot's frame size.
        return ReadRows(plat::HDC{static_cast<uint32_t>(f.DC)}, plat::HDC{static_cast<uint32_t>(f.MaskDC)}, f.X, f.Y,
                        s.FrameWidth, s.FrameHeight);
    }

    // Frame k of a slot as its pixels' colours, row by row, 0xFFFFFFFF where it is transparent.
    static std::vector<uint32_t> FrameColours(int32_t slot, int k) {
        const yov::PictureSlot& s = yov::pictureSlots()[slot];
        const yov::SlotFrame& f = s.Frames.at(static_cast<size_t>(k));
        const plat::HDC dc{static_cast<uint32_t>(f.DC)};
        const plat::HDC mask{static_cast<uint32_t>(f.MaskDC)};
        std::vector<uint32_t> colours;
        for (int r = 0; r < s.FrameHeight; ++r)
            for (int c = 0; c < s.FrameWidth; ++c)
                colours.push_back(mask.id != 0 && plat::GetPixel(mask, f.X + c, f.Y + r) == 0
                                      ? 0xFFFFFFFFu
                                      : plat::GetPixel(dc, f.X + c, f.Y + r));
        return colours;
    }

    std::map<int32_t, std::vector<std::string>> byOffset_;
    int32_t stockFile_ = 0;
    // The index of the part that Base allocated and Part returns.
    int32_t part_ = 0;
    // The size of one variant, set by Base and used by Picture.
    int width_ = 0;
    int height_ = 0;
};

}  // namespace vehicle_test
