// Memory DCs, the canvas slots, the engine's buffers as the program asks for them, and the
// one raster that program and engine draw on.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "lumvatek/blit.h"
#include "program/core/pictures/canvas.h"
#include "program/core/pictures/canvas_buffers.h"
#include "program/core/pictures/canvas_copy.h"
#include "program/core/pictures/canvas_memdc.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/texts/program_error.h"
#include "program/core/state/program_state.h"

namespace {

using canvas_test::Colour;
using canvas_test::DrawingTest;
using canvas_test::LetterValue;
using canvas_test::Picture;
using Rows = std::vector<std::string>;

// Reads the depth of the bitmap selected into the DC, to tell screen-like, colour and mono DCs
// apart.
int BitsPerPixel(plat::HDC dc) {
    plat::BitmapDesc desc;
    plat::GetObject(plat::GetCurrentBitmap(dc), desc);
    return desc.bitsPerPixel;
}

// Depth 0 makes a bitmap compatible with the 32-bit screen and gives no bits pointer. Depth 1
// gives a mono bitmap whose bits can be read. The raster operation passed in is applied to the
// whole new bitmap.
TEST_F(DrawingTest, MemoryDcsOfEachDepth) {
    yov::MemDC screenLike;
    yov::CreateMemoryDC(5, 3, 0, screenLike, plat::WHITENESS, 0);
    EXPECT_EQ(BitsPerPixel(screenLike.dc), 32) << "like the screen, not like a new memory DC";
    EXPECT_EQ(screenLike.bits, nullptr);
    EXPECT_EQ(plat::GetPixel(screenLike.dc, 4, 2), plat::RGB(255, 255, 255)) << "cleared with the operation";

    yov::MemDC mono;
    yov::CreateMemoryDC(9, 2, 1, mono, 0, 0);
    EXPECT_EQ(BitsPerPixel(mono.dc), 1);
    ASSERT_NE(mono.bits, nullptr);
    plat::PatBlt(mono.dc, 0, 1, 1, 1, plat::WHITENESS);
    // The rows are stored bottom-up, so row 1 of this 2-row bitmap is the first stored row. Pixel
    // x = 0 is its high bit, 0x80.
    EXPECT_EQ(static_cast<const uint8_t*>(mono.bits)[0], 0x80) << "bottom-up, black and white";

    const plat::HDC dc = screenLike.dc;
    yov::DeleteMemoryDC(screenLike);
    EXPECT_FALSE(screenLike.dc);
    EXPECT_EQ(plat::GetPixel(dc, 0, 0), plat::CLR_INVALID) << "the DC is gone";
    // Deleting a MemDC that was already emptied is allowed and does nothing more.
    yov::DeleteMemoryDC(screenLike);
    yov::DeleteMemoryDC(mono);
}

// A 3,000,000 × 2 bitmap at 32 bits cannot be made. CreateMemoryDC throws program error 6001,
// Memory overflow, and leaves the MemDC without a DC.
TEST_F(DrawingTest, ABitmapThatCannotBeMadeIsMemoryOverflow) {
    yov::MemDC huge;
    try {
        yov::CreateMemoryDC(3'000'000, 2, 32, huge, 0, 0);
        FAIL() << "no error";
    } catch (const yov::ProgramError& e) {
        EXPECT_EQ(e.number(), 6001);
        EXPECT_EQ(e.description(), u"Memory overflow");
    }
    EXPECT_FALSE(huge.dc);
}

// A canvas DC is a picture DC of the given depth plus a 1-bit mask. A colour fills the picture and
// the raster operation whitens the mask. Colour -1 leaves both black.
TEST_F(DrawingTest, CanvasDcsAreFilledWhenAColourIsGiven) {
    yov::MaskedPicture p;
    yov::CreateCanvasDC(3, 2, p, 32, Colour('c'), plat::WHITENESS, 0);
    EXPECT_EQ(plat::GetPixel(p.picture.dc, 2, 1), Colour('c'));
    EXPECT_EQ(BitsPerPixel(p.mask.dc), 1);
    EXPECT_EQ(plat::GetPixel(p.mask.dc, 0, 0), plat::RGB(255, 255, 255));
    yov::DeleteCanvasDC(p);
    yov::CreateCanvasDC(3, 2, p, 32, -1, plat::WHITENESS, 0);
    EXPECT_EQ(plat::GetPixel(p.picture.dc, 2, 1), 0u) << "a negative colour fills nothing";
    EXPECT_EQ(plat::GetPixel(p.mask.dc, 0, 0), 0u);
    yov::DeleteCanvasDC(p);
    EXPECT_FALSE(p.picture.dc);
    EXPECT_FALSE(p.mask.dc);
}

// The arguments are x, y, width, height. The picture DC gets the colour and the mask gets the
// raster operation.
TEST_F(DrawingTest, FillRectColorFillsEitherDc) {
    Picture dest(3, 1);
    canvas_test::Mask mask(3, 1);
    yov::FillRectColor(dest.dc, mask.dc, 1, 0, 2, 1, Colour('y'), plat::WHITENESS, 0);
    EXPECT_EQ(dest.Rows(), (Rows{".yy"}));
    EXPECT_EQ(mask.Rows(), (Rows{".##"}));
    // A null DC is skipped. Here BLACKNESS clears the mask, and the zero-width fill leaves the
    // picture as it was.
    yov::FillRectColor(plat::HDC{}, mask.dc, 0, 0, 3, 1, Colour('y'), plat::BLACKNESS, 0);
    yov::FillRectColor(dest.dc, plat::HDC{}, 0, 0, 0, 1, Colour('r'), 0, 0);
    EXPECT_EQ(dest.Rows(), (Rows{".yy"}));
    EXPECT_EQ(mask.Rows(), (Rows{"..."}));
}

// The mono scratch DC is made again only for a size it cannot hold. 10×10 fits into 20×10, so it
// is kept; 30 is wider than 20, so a new DC 30 wide replaces it.
TEST_F(DrawingTest, TheScratchDcOnlyGrows) {
    yov::CreateScratchDC(20, 10);
    const plat::HDC first = yov::ScratchDC().dc;
    EXPECT_EQ(BitsPerPixel(first), 1);
    yov::CreateScratchDC(10, 10);
    EXPECT_EQ(yov::ScratchDC().dc, first);
    yov::CreateScratchDC(30, 5);
    EXPECT_NE(yov::ScratchDC().dc, first);
    EXPECT_EQ(yov::ScratchWidth(), 30);
    yov::DeleteScratchDC();
    EXPECT_FALSE(yov::ScratchDC().dc);
}

// PictureHeight 58 is the unit the default canvas size is taken from. TearDown frees every slot so
// no DC is left for the next test.
class Canvases : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        yov::programState().Shared.PictureHeight = 58;
    }
    void TearDown() override {
        for (int slot = 0; slot < yov::kCanvasSlots; ++slot) yov::FreeCanvas(slot);
        DrawingTest::TearDown();
    }
};

// Width and height 0 give 8 × 58 = 464 by 58. secondPosition starts at the height and fillPosition
// at 0, and the colour becomes the transparent colour.
TEST_F(Canvases, UseCanvasWithDefaultsIsEightUnitsByOne) {
    yov::UseCanvas(3, Colour('b'), 0, 0, 9);
    const yov::CurrentCanvas& cur = yov::currentCanvas();
    EXPECT_EQ(cur.slot, 3);
    EXPECT_EQ(cur.width, 464);
    EXPECT_EQ(cur.height, 58);
    EXPECT_EQ(cur.mode, 9);
    EXPECT_EQ(cur.secondPosition, 58);
    EXPECT_EQ(cur.fillPosition, 0);
    EXPECT_EQ(static_cast<uint32_t>(yov::programState().Shared.TransparentColor), Colour('b'));
    EXPECT_EQ(BitsPerPixel(cur.pictureDc), 32);
    EXPECT_EQ(BitsPerPixel(cur.maskDc), 1);

    const plat::HDC made = cur.pictureDc;
    // 100×20 fits inside 464×58, so the DCs are kept and only the colour changes. 500 is wider, so
    // the canvas is made again at 500.
    yov::UseCanvas(3, Colour('r'), 100, 20, 1);
    EXPECT_EQ(yov::currentCanvas().pictureDc, made) << "large enough: kept";
    EXPECT_EQ(yov::currentCanvas().colour, Colour('r'));
    yov::UseCanvas(3, Colour('r'), 500, 20, 1);
    EXPECT_EQ(yov::currentCanvas().width, 500);
}

// Each slot keeps its own fillPosition across selections. SelectCanvas returns the slot's colour,
// 0 here.
TEST_F(Canvases, SelectingKeepsEachSlotsPositions) {
    yov::UseCanvas(1, 0, 50, 10, 0);
    yov::currentCanvas().fillPosition = 17;
    yov::UseCanvas(2, 0, 50, 10, 0);
    EXPECT_EQ(yov::currentCanvas().fillPosition, 0);
    yov::currentCanvas().fillPosition = 4;
    EXPECT_EQ(yov::SelectCanvas(1), 0u);
    EXPECT_EQ(yov::currentCanvas().fillPosition, 17);
    yov::SelectCanvas(2);
    EXPECT_EQ(yov::currentCanvas().fillPosition, 4);
}

// An unused slot is made at the default size when selected, and its colour is black.
TEST_F(Canvases, SelectingAnUnusedSlotMakesItAtTheDefaults) {
    EXPECT_EQ(yov::SelectCanvas(6), 0u) << "black";
    EXPECT_EQ(yov::currentCanvas().width, 464);
    EXPECT_TRUE(yov::canvasSlot(6).inUse);
}

// Freeing a slot other than the current one keeps the selection. Freeing the current one leaves
// slot 0 with no DC. A second free of slot 5 does nothing, and slot 8 is out of range and throws.
TEST_F(Canvases, FreeingTheCurrentSlotLeavesNoneSelected) {
    yov::UseCanvas(4, 0, 10, 10, 0);
    yov::UseCanvas(5, 0, 10, 10, 0);
    yov::FreeCanvas(4);
    EXPECT_EQ(yov::currentCanvas().slot, 5);
    yov::FreeCanvas(5);
    EXPECT_EQ(yov::currentCanvas().slot, 0);
    EXPECT_FALSE(yov::currentCanvas().pictureDc);
    yov::FreeCanvas(5);
    EXPECT_THROW(yov::FreeCanvas(8), std::out_of_range);
}

// more is the extra width asked for; expectedWidth is the canvas width after the rebuild.
struct RebuildCase {
    const char* name;
    int32_t more;
    int32_t expectedWidth;
};

class RebuildWidths : public Canvases, public ::testing::WithParamInterface<RebuildCase> {};

// With 400 wide and 200 used, the three cases need room for 500, 900 and 1400; the expected widths
// are 800, 1400 and 1400. The height and the fill position are kept, and each rebuild records the
// same three steps.
TEST_P(RebuildWidths, GrowWithSlack) {
    yov::UseCanvas(1, 0, 400, 58, 0);
    yov::currentCanvas().fillPosition = 200;
    yov::RebuildCanvas(GetParam().more, 10);
    EXPECT_EQ(yov::currentCanvas().width, GetParam().expectedWidth);
    EXPECT_EQ(yov::currentCanvas().height, 58);
    EXPECT_EQ(yov::currentCanvas().fillPosition, 200);
    EXPECT_EQ(steps, (std::vector<int32_t>{10001, 11701, 10002}));
}

INSTANTIATE_TEST_SUITE_P(Canvas, RebuildWidths,
                         ::testing::Values(RebuildCase{"more_300", 300, 800}, RebuildCase{"more_700", 700, 1400},
                                           RebuildCase{"more_1200", 1200, 1400}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 4×2 yellow canvas has row 0 red and row 1 blue, both three pixels wide, and 3 of its width
// used.
TEST_F(Canvases, RebuildKeepsTheContentBottomAlignedAndFillsAbove) {
    yov::UseCanvas(2, Colour('y'), 4, 2, 0);
    yov::CurrentCanvas& cur = yov::currentCanvas();
    yov::FillRectColor(cur.pictureDc, cur.maskDc, 0, 0, 3, 2, Colour('r'), plat::WHITENESS, 0);
    yov::FillRectColor(cur.pictureDc, cur.maskDc, 0, 1, 3, 1, Colour('b'), plat::WHITENESS, 0);
    cur.fillPosition = 3;
    steps.clear();

    // 3 + 1 fits the width of 4 and a height of 2 fits, so no rebuild happens.
    yov::RebuildCanvas(1, 2);
    EXPECT_TRUE(steps.empty()) << "room enough: nothing";
    // Height 4 forces a rebuild. The old rows move to the bottom two rows; the two new rows above
    // get the canvas colour and a black mask. The transparent colour stays yellow.
    yov::RebuildCanvas(1, 4);
    ASSERT_EQ(yov::currentCanvas().height, 4);
    ASSERT_EQ(yov::currentCanvas().width, 4);
    Rows picture, mask;
    for (int y = 0; y < 4; ++y) {
        std::string p, m;
        for (int x = 0; x < 3; ++x) {
            const plat::COLORREF c = plat::GetPixel(yov::currentCanvas().pictureDc, x, y);
            p += c == Colour('y') ? 'y' : c == Colour('r') ? 'r' : c == Colour('b') ? 'b' : '?';
            m += plat::GetPixel(yov::currentCanvas().maskDc, x, y) != 0 ? '#' : '.';
        }
        picture.push_back(p);
        mask.push_back(m);
    }
    EXPECT_EQ(picture, (Rows{"yyy", "yyy", "rrr", "bbb"}));
    EXPECT_EQ(mask, (Rows{"...", "...", "###", "###"}));
    EXPECT_EQ(static_cast<uint32_t>(yov::programState().Shared.TransparentColor), Colour('y'));
}

// With unit 58 on a 1024×768 screen, the heights run 19, 43, 58, 87, 174, 348 and then the screen
// height. The first four classes are 5000 wide and the rest are as wide as the screen.
TEST(BufferClasses, FromTheCanvasUnitUpToTheScreen) {
    const yov::BufferClasses c = yov::BufferClassesFor(58, 1024, 768);
    EXPECT_EQ(c.heights, (std::vector<int32_t>{19, 43, 58, 87, 174, 348, 768}));
    EXPECT_EQ(c.widths, (std::vector<int32_t>{5000, 5000, 5000, 5000, 1024, 1024, 1024}));
    // A 1080-tall screen adds 696 before its own height.
    EXPECT_EQ(yov::BufferClassesFor(58, 1920, 1080).heights,
              (std::vector<int32_t>{19, 43, 58, 87, 174, 348, 696, 1080}));
    // A tiny unit on a very tall screen still gets no more than ten classes.
    EXPECT_EQ(yov::BufferClassesFor(3, 800, 10000).heights.size(), 10u) << "ten at most";
}

// GetBufferData returns the buffer's DC and its x, y origin in that DC. Drawing there through the
// platform layer and reading the pixel back shows both sides share one raster. FreeDrawBuffer
// zeroes the handle through its reference, and no message box is shown.
TEST_F(DrawingTest, AnEngineBufferTheProgramDrawsInto) {
    LvHandle buffer = yov::AllocDrawBuffer(16, 8, 0, 1);
    ASSERT_NE(buffer, 0u);
    LvHandle dc = 0;
    int32_t x = -1, y = -1;
    ASSERT_EQ(yov::lv::GetBufferData(buffer, &dc, nullptr, &x, &y, nullptr), 0);
    EXPECT_TRUE(plat::SetPixelV(plat::HDC(dc), x, y, Colour('m'))) << "the engine's DC is in the program's raster";
    EXPECT_EQ(plat::GetPixel(plat::HDC(dc), x, y), Colour('m'));
    yov::FreeDrawBuffer(buffer);
    EXPECT_EQ(buffer, 0u);
    EXPECT_TRUE(boxes.requests.empty());
}

// A buffer 1,000,000 high cannot be had: the handle is 0 and the user is shown one box reading No
// buffer.
TEST_F(DrawingTest, NoBufferIsToldToTheUser) {
    EXPECT_EQ(yov::AllocDrawBuffer(10, 1'000'000, 0, 1), 0u);
    ASSERT_EQ(boxes.texts(), (std::vector<std::u16string>{u"No buffer"}));
    EXPECT_EQ(boxes.requests[0].style, 64);
}

// One BlitOp copies the 2×2 source into the screen DC one column in; the first column stays as
// filled.
TEST_F(DrawingTest, TheEngineBlitsTheProgramsDcs) {
    Picture source({"rg", "by"});
    Picture screen(3, 2);
    screen.Fill('.');
    const BlitOp op{0, 0, 1, 0, 2, 2, source.Value(), 0, 0, 0};
    EXPECT_EQ(yov::lv::DoBlt(1, &op, screen.dc.id), 0);
    EXPECT_EQ(screen.Rows(), (Rows{".rg", ".by"}));
}

}  // namespace
