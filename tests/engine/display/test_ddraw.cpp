// The DirectDraw exports: flips and drawing on the primary reach a recording presenter, colour
// keys, the display modes offered and "set", the off switch, and refused surface handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "blit_fixture.h"
#include "engine/base/engine_state.h"
#include "lumvatek/blit.h"
#include "lumvatek/shared.h"
#include "lumvatek/window_ops.h"
#include "platform/surfaces.h"

// Found by the standard algorithms through the type's (global) namespace.
static bool operator==(const LvDisplayMode& a, const LvDisplayMode& b) {
    // Two modes match only when all four fields agree, refresh rate included, so {800, 600, 16, 0}
    // and {800, 600, 16, 85} count as different entries in std::find and in the vector comparisons
    // below.
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
           a.refreshRate == b.refreshRate;
}

namespace {

using blittest::MemoryScreen;
using letterpic::LetterValue;
using Rows = std::vector<std::string>;

// Any nonzero value serves as the window: InitDDraw only needs one for full-screen use, and
// InitDDraw(0) is expected to fail with -13004.
constexpr LvWindow kShowWindow = 0x5150;

// The program's side of the display: its screen size and, when given, its list of modes.
struct FakeScreen {
    // These defaults hold until UseScreen overrides them.
    int32_t width = 1024;
    int32_t height = 768;
    std::vector<LvDisplayMode> modes;  // empty: no displayMode operation
    // Value-initialised, so each callback not assigned here stays null; displayMode is only filled
    // in by Offer.
    LvWindowOps ops{};

    FakeScreen() {
        ops.size = sizeof(LvWindowOps);
        // The lambdas capture nothing so they can convert to plain function pointers, and they
        // find their FakeScreen through this context instead. A copy of the object would still
        // point at the original.
        ops.context = this;
        // Reads width and height at call time, so a size changed by UseScreen is what the layer
        // sees; the menu height is always 20.
        ops.screenMetrics = [](void* c, int32_t* w, int32_t* h, int32_t* menuHeight) {
            *w = static_cast<FakeScreen*>(c)->width;
            *h = static_cast<FakeScreen*>(c)->height;
            *menuHeight = 20;
            return 0;
        };
    }
    // The tests call this before UseScreen, so displayMode is already in the table when
    // SetWindowOps receives it.
    void Offer(std::vector<LvDisplayMode> list) {
        modes = std::move(list);
        // Answers one mode per index and returns 1 for any index outside the list. With three
        // modes, index 3 returns 1 and leaves *mode untouched.
        ops.displayMode = [](void* c, int32_t index, LvDisplayMode* mode) {
            const auto& list = static_cast<FakeScreen*>(c)->modes;
            if (index < 0 || index >= static_cast<int32_t>(list.size())) return 1;
            *mode = list[static_cast<size_t>(index)];
            return 0;
        };
    }
};

// Global because Collect is handed over as a plain function pointer and gets no context argument.
std::vector<LvDisplayMode> g_reported;
// Returns 0 for every mode reported; the tests expect the whole list back.
int32_t Collect(int32_t w, int32_t h, int32_t bits, int32_t rate) noexcept {
    g_reported.push_back(LvDisplayMode{w, h, bits, rate});
    return 0;
}

// Clears the global list first, so each call returns only the modes of this enumeration. The
// call's result is checked against expected, which is 0 unless given.
std::vector<LvDisplayMode> Enumerate(LvResult (*enumerate)(LvModeProc), LvResult expected = 0) {
    g_reported.clear();
    EXPECT_EQ(enumerate(&Collect), expected);
    return g_reported;
}

// The letters of the bitmap selected into dc.
Rows DcRows(LvHandle dc) {
    plat::PixelAccess a;
    if (!plat::AccessPixels(plat::GetCurrentBitmap(plat::HDC(dc)), a)) return {"<none>"};
    Rows rows;
    for (int y = 0; y < a.height; ++y) {
        std::string row;
        for (int x = 0; x < a.width; ++x) {
            std::uint32_t v;
            // stride is bytes per row and each pixel is 4 bytes, so pixel (2, 1) starts at topRow
            // + stride + 8. memcpy reads it without assuming alignment.
            std::memcpy(&v, a.topRow + a.stride * y + 4 * x, 4);
            // Any value that is not one of the letters reads as '?'.
            row += letterpic::ValueLetter(v);
        }
        rows.push_back(row);
    }
    return rows;
}

// Surface 0 stands for the default surface. ReleaseDDC with 0 gives back the last DC handed out,
// so each Read pairs its GetDDC with a release.
Rows Read(LvHandle surface) {
    const Rows rows = DcRows(GetDDC(surface));
    ReleaseDDC(surface, 0);
    return rows;
}

class DirectDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // Binds the fixture's shared state, so a test can set DirectDrawOff on shared_ and the
        // exports see it.
        lvk::BindShared(&shared_, nullptr);
        // The fixture's presenter records into memory_, which is 4 by 2 to match the UseScreen(4,
        // 2) most tests use. Tests with other sizes register their own.
        presenter_ = memory_.Table();
        ASSERT_EQ(SetPresenter(&presenter_), 0);
    }
    // Undoes SetUp in reverse. The layer is closed first, while the presenter, window ops and
    // shared state it was opened with are still bound.
    void TearDown() override {
        CloseDDraw();
        SetPresenter(nullptr);
        SetWindowOps(nullptr);
        lvk::BindShared(nullptr, nullptr);
    }

    // A small screen, so frames can be read as letters.
    void UseScreen(int32_t w, int32_t h) {
        // The size is set before the table is registered, so the layer never sees the old size
        // through it.
        screen_.width = w;
        screen_.height = h;
        ASSERT_EQ(SetWindowOps(&screen_.ops), 0);
    }
    void OpenWithPrimary(int32_t backBuffers) {
        ASSERT_EQ(InitDDraw(kShowWindow), 0);
        ASSERT_EQ(CreatePrimary(backBuffers), 0);
    }
    // The surface takes its size from the rows. key is passed as the third argument, and the
    // fourth is always 0.
    LvHandle Surface(const Rows& rows, uint32_t key = 0) {
        const LvHandle s =
            CreateSurface(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), key, 0);
        // 0 means refused and 1 is what the off switch hands out, so a real surface must be above
        // 1.
        EXPECT_GT(s, 1u);
        for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
            for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
                // Pixel by pixel, so each letter lands where the rows put it.
                EXPECT_EQ(FillSurface(s, x, y, 1, 1, LetterValue(rows[y][x]), 0, 0), 0);
            }
        }
        return s;
    }

    // Value-initialised, so DirectDrawOff starts at 0 and the exports work normally.
    SharedState shared_{};
    FakeScreen screen_;
    MemoryScreen memory_{4, 2};
    // The layer keeps a pointer to this table, so it lives as long as the fixture.
    LvPresenter presenter_{};
};

TEST_F(DirectDraw, AFlipHandsTheWholeBackSurfaceToThePresenter) {
    UseScreen(4, 2);
    OpenWithPrimary(1);
    // With a back buffer, surface 0 draws on the back page. The two fills leave "rrrr" over
    // "rggr".
    ASSERT_EQ(FillSurface(0, 0, 0, 4, 2, LetterValue('r'), 0, 0), 0);
    ASSERT_EQ(FillSurface(0, 1, 1, 2, 1, LetterValue('g'), 0, 0), 0);
    EXPECT_EQ(memory_.Presents(), 0) << "drawing on the back surface is not shown";
    EXPECT_EQ(CanFlip(), 0);
    // The flip passes one rectangle covering the whole 4 by 2 page.
    ASSERT_EQ(Flip(), 0);
    ASSERT_EQ(memory_.Presents(), 1);
    ASSERT_EQ(memory_.LastRects().size(), 1u);
    const LvRect r = memory_.LastRects()[0];
    EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.width, r.height}), (std::vector<int32_t>{0, 0, 4, 2}));
    EXPECT_EQ(memory_.Rows(), (Rows{"rrrr", "rggr"}));

    // The next frame is drawn on the page that was shown before, which is still black.
    EXPECT_EQ(Read(0), (Rows{"....", "...."}));
    // Only column 0 is drawn on the old page, so the rest stays black when shown.
    ASSERT_EQ(FillSurface(0, 0, 0, 1, 2, LetterValue('b'), 0, 0), 0);
    ASSERT_EQ(Flip(), 0);
    EXPECT_EQ(memory_.Rows(), (Rows{"b...", "b..."}));
    EXPECT_EQ(Read(0), (Rows{"rrrr", "rggr"})) << "the first frame's page comes round again";
}

TEST_F(DirectDraw, AFlipHandsOverOnlyTheRowsThatDifferFromTheScreen) {
    UseScreen(8, 12);
    // A presenter of the screen's own 8 by 12 size replaces the fixture's 4 by 2 one.
    MemoryScreen screen{8, 12};
    LvPresenter table = screen.Table();
    ASSERT_EQ(SetPresenter(&table), 0);
    OpenWithPrimary(1);
    // The same picture on both pages, the second flip shows nothing new.
    for (int page = 0; page < 2; ++page) {
        // Drawn on the page before each flip. The second page is identical to the first page the
        // screen shows, so it adds no present.
        ASSERT_EQ(FillSurface(0, 0, 0, 8, 12, LetterValue('g'), 0, 0), 0);
        ASSERT_EQ(Flip(), 0);
    }
    EXPECT_EQ(screen.Presents(), 1) << "the first flip shows the whole page, the second nothing";
    // A train on rows 2 and 3 and a lamp on row 9: two bands, each cut to its columns.
    ASSERT_EQ(FillSurface(0, 0, 0, 8, 12, LetterValue('g'), 0, 0), 0);
    ASSERT_EQ(FillSurface(0, 1, 2, 3, 2, LetterValue('r'), 0, 0), 0);
    ASSERT_EQ(FillSurface(0, 5, 9, 1, 1, LetterValue('y'), 0, 0), 0);
    ASSERT_EQ(Flip(), 0);
    ASSERT_EQ(screen.Presents(), 2);
    std::vector<std::vector<int32_t>> rects;
    for (const LvRect& r : screen.LastRects()) rects.push_back({r.x, r.y, r.width, r.height});
    // The red fill at x 1, y 2, 3 wide and 2 high gives {1, 2, 3, 2}; the yellow pixel at (5, 9)
    // gives {5, 9, 1, 1}.
    EXPECT_EQ(rects, (std::vector<std::vector<int32_t>>{{1, 2, 3, 2}, {5, 9, 1, 1}}));
    EXPECT_EQ(screen.Rows()[2], "grrrgggg");
    EXPECT_EQ(screen.Rows()[9], "gggggygg");
    // Drawn on the screen itself: the next flip shows its whole page again.
    const LvHandle back = SetDefaultSurface(1);
    const LvHandle primary = SetDefaultSurface(0);
    // Drawing on the primary is presented at once, as the third present.
    ASSERT_EQ(FillSurface(primary, 0, 0, 1, 1, LetterValue('b'), 0, 0), 0);
    ASSERT_EQ(screen.Presents(), 3);
    // The back page differs from the screen only at (0, 0), yet the flip hands over all 12 rows,
    // because the screen itself was drawn on.
    ASSERT_EQ(FillSurface(back, 0, 0, 8, 12, LetterValue('g'), 0, 0), 0);
    ASSERT_EQ(Flip(), 0);
    ASSERT_EQ(screen.Presents(), 4);
    ASSERT_EQ(screen.LastRects().size(), 1u);
    EXPECT_EQ(screen.LastRects()[0].height, 12);
}

TEST_F(DirectDraw, DrawingOnAPrimaryWithoutBackBuffersIsShownAtOnce) {
    UseScreen(4, 2);
    OpenWithPrimary(0);
    // Made before the fills, so only the fill and the copy count as presents.
    const LvHandle src = Surface({"yy"});
    // With no back page, surface 0 is the primary. The fill is presented at once as the one
    // rectangle it covered, x 1 and width 2.
    ASSERT_EQ(FillSurface(0, 1, 0, 2, 1, LetterValue('g'), 0, 0), 0);
    ASSERT_EQ(memory_.Presents(), 1);
    EXPECT_EQ(memory_.LastRects()[0].x, 1);
    EXPECT_EQ(memory_.LastRects()[0].width, 2);
    // Copies the two yellow pixels to (2, 1), the second present. The row expectation ".gg." over
    // "..yy" traces both draws.
    ASSERT_EQ(DDBlt(0, 2, 1, 2, 1, src, 0, 0, 0, 0), 0);
    EXPECT_EQ(memory_.Presents(), 2);
    EXPECT_EQ(memory_.Rows(), (Rows{".gg.", "..yy"}));

    const LvHandle dc = GetDDC(0);
    ASSERT_NE(dc, 0u);
    // The white pixel is drawn through the DC, out of the layer's sight until the release.
    ASSERT_TRUE(plat::SetPixelV(plat::HDC(dc), 0, 0, plat::RGB(255, 255, 255)));
    EXPECT_EQ(memory_.Presents(), 2) << "not before the DC is given back";
    ASSERT_EQ(ReleaseDDC(0, 0), 0);
    EXPECT_EQ(memory_.Presents(), 3);
    EXPECT_EQ(memory_.Rows(), (Rows{"wgg.", "..yy"}));

    EXPECT_EQ(CanFlip(), 0);
    // CanFlip still answers 0, but Flip fails because there is no back page.
    EXPECT_LT(Flip(), 0) << "nothing to flip to";
}

TEST_F(DirectDraw, TripleBufferingShowsThePagesInTurn) {
    UseScreen(4, 2);
    OpenWithPrimary(2);
    // Two back buffers give three separate bitmaps, since no page view was set.
    EXPECT_EQ(PagesShared(), 0) << "a bitmap per page without a page view";
    // Each frame is fully drawn and flipped, so the screen shows each letter in turn.
    for (const char letter : std::string("rgb")) {
        ASSERT_EQ(FillSurface(0, 0, 0, 4, 2, LetterValue(letter), 0, 0), 0);
        ASSERT_EQ(Flip(), 0);
        EXPECT_EQ(memory_.Rows(), (Rows{std::string(4, letter), std::string(4, letter)}));
    }
    // With three pages, the page drawn next after three flips is the one that carried the first,
    // red, frame.
    EXPECT_EQ(Read(0), (Rows{"rrrr", "rrrr"}));
    // Slot 2 names a third surface that a chain of three pages does not expose, so 0 comes back.
    EXPECT_EQ(SetDefaultSurface(2), 0) << "the third slot stays empty";
}

TEST_F(DirectDraw, ColourKeyBlitsLeaveTheKeyColourOut) {
    UseScreen(4, 2);
    OpenWithPrimary(1);
    // The matched value is used both as the sprite's key and as the fill that marks its
    // transparent pixels.
    const LvResult key = MatchColor(0, plat::RGB(16, 0, 16));
    ASSERT_EQ(key, 0x100010);
    const LvHandle sprite = CreateSurface(3, 1, static_cast<uint32_t>(key), 13008);
    ASSERT_GT(sprite, 1u);
    // The whole sprite is filled with the key colour, then its middle pixel is made yellow, so it
    // reads "?y?" as letters.
    ASSERT_EQ(FillSurface(sprite, 0, 0, 3, 1, static_cast<uint32_t>(key), 0, 0), 0);
    ASSERT_EQ(FillSurface(sprite, 1, 0, 1, 1, LetterValue('y'), 0, 0), 0);

    ASSERT_EQ(FillSurface(0, 0, 0, 4, 2, LetterValue('b'), 0, 0), 0);
    // The ninth argument of 1 leaves key-coloured pixels out, so only the yellow pixel lands at
    // (1, 0).
    ASSERT_EQ(DDBlt(0, 0, 0, 3, 1, sprite, 0, 0, 1, 11001), 0);
    // The same copy without the flag puts all three sprite pixels on row 1, and column 3 keeps its
    // blue.
    ASSERT_EQ(DDBlt(0, 0, 1, 3, 1, sprite, 0, 0, 0, 11001), 0);
    const Rows back = Read(0);
    EXPECT_EQ(back[0], "bybb") << "keyed: only the sprite's own pixel";
    EXPECT_EQ(back[1], "?y?b") << "without the flag the key colour ('?') is copied";
}

TEST_F(DirectDraw, ModesWithoutAProgramListAreTheScreenAndCommonSizesAt16And32Bits) {
    struct Case {
        const char* name;
        bool windowOps;
        int32_t width, height;
        std::vector<LvDisplayMode> mustHave;
        LvDisplayMode mustNotHave;
    };
    // Each mustNotHave is larger than its screen in some dimension. For example, 1024 is wider
    // than the 1000 by 700 screen.
    const Case cases[] = {
        {"no window operations: 1024 x 768",
         false,
         0,
         0,
         {{640, 480, 16, 0}, {800, 600, 32, 0}, {1024, 768, 16, 0}, {1024, 768, 32, 0}},
         {1280, 1024, 32, 0}},
        {"screen of 1920 x 1080",
         true,
         1920,
         1080,
         {{1920, 1080, 16, 0}, {1920, 1080, 32, 0}, {1280, 720, 16, 0}},
         {2560, 1440, 32, 0}},
        {"screen of an odd size",
         true,
         1000,
         700,
         {{1000, 700, 16, 0}, {1000, 700, 32, 0}, {800, 600, 32, 0}},
         {1024, 768, 16, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.windowOps) {
            UseScreen(c.width, c.height);
        } else {
            // Without window operations the layer has no screen to ask, and the first case expects
            // 1024 by 768 in that case.
            SetWindowOps(nullptr);
        }
        const std::vector<LvDisplayMode> modes = Enumerate(EnumDDModes);
        for (const LvDisplayMode& m : c.mustHave) {
            EXPECT_NE(std::find(modes.begin(), modes.end(), m), modes.end())
                << m.width << "x" << m.height << "x" << m.bitsPerPixel;
        }
        EXPECT_EQ(std::find(modes.begin(), modes.end(), c.mustNotHave), modes.end());
        // Only neighbours are compared, so this checks that repeats are not listed next to each
        // other and that every mode after the first is 16 or 32 bits.
        for (size_t i = 1; i < modes.size(); ++i) {
            EXPECT_FALSE(modes[i] == modes[i - 1]);
            EXPECT_TRUE(modes[i].bitsPerPixel == 16 || modes[i].bitsPerPixel == 32);
        }
        EXPECT_EQ(Enumerate(EnumDispModes), modes) << "both enumerations list the same modes";
        // Cleared after each case so the next one starts from its own setting.
        SetWindowOps(nullptr);
    }
}

TEST_F(DirectDraw, AProgramListIsOfferedInItsOrderWithoutRepeatsOrEmptyModes) {
    // The list includes a repeat, an all-zero mode and a negative rate. The expected list drops
    // the repeat and the empty mode and shows the negative rate as 0.
    screen_.Offer({{2560, 1440, 24, 60}, {1280, 1024, 16, 75}, {1280, 1024, 16, 75}, {0, 0, 0, 0}, {800, 600, 32, -5}});
    UseScreen(2560, 1440);
    const std::vector<LvDisplayMode> expected = {{2560, 1440, 24, 60}, {1280, 1024, 16, 75}, {800, 600, 32, 0}};
    EXPECT_EQ(Enumerate(EnumDDModes), expected);
    EXPECT_EQ(Enumerate(EnumDispModes), expected);

    g_reported.clear();
    // On a null callback the two enumerations give different results: -13 against 0.
    EXPECT_EQ(EnumDDModes(nullptr), -13);
    EXPECT_EQ(EnumDispModes(nullptr), 0);
}

TEST_F(DirectDraw, AModeIsSetByRenderingAtItsSize) {
    UseScreen(1024, 768);
    ASSERT_EQ(InitDDraw(kShowWindow), 0);
    // Set before the chain exists, so the chain is made at 800 by 600 although the screen is 1024
    // by 768.
    EXPECT_EQ(SetDisplayMode(800, 600, 16, 0), 0);
    EXPECT_EQ(SetDisplayMode(800, 600, 16, 85), 0) << "a mode listed with the default rate takes any rate";
    ASSERT_EQ(CreatePrimary(1), 0);
    ASSERT_EQ(Flip(), 0);
    ASSERT_EQ(memory_.LastRects().size(), 1u);
    EXPECT_EQ(memory_.LastRects()[0].width, 800);
    EXPECT_EQ(memory_.LastRects()[0].height, 600);

    // 123 by 45 is not among the modes offered. The call fails with -13005, and the last error
    // gives the mode reason.
    EXPECT_EQ(SetDisplayMode(123, 45, 16, 0), -13005);
    EXPECT_EQ(DDGetLastError(), plat::DDERR_INVALIDMODE);
    // 15 bits is refused like an unknown size, since only 16 and 32 are listed.
    EXPECT_EQ(SetDisplayMode(800, 600, 15, 0), -13005);

    // 1 while the layer is open, 0 on a second close with nothing left.
    EXPECT_EQ(CloseDDraw(), 1);
    EXPECT_EQ(CloseDDraw(), 0) << "nothing open any more";
    OpenWithPrimary(1);
    ASSERT_EQ(Flip(), 0);
    EXPECT_EQ(memory_.LastRects()[0].width, 1024) << "closing restored the desktop's mode";
}

TEST_F(DirectDraw, WithoutDirectDrawOnlyTheGivenValuesChange) {
    UseScreen(1024, 768);
    // Without InitDDraw, a zero argument keeps the current value, so only the size changes here.
    EXPECT_EQ(SetDisplayMode(800, 600, 0, 0), 0) << "width and height only; the depth stays 32";
    EXPECT_EQ(SetDisplayMode(0, 0, 16, 0), 0) << "now 800 x 600 at 16 bits";
    // 801 wide matches no listed mode, and 12 bits no listed depth; both are refused with -13012.
    EXPECT_EQ(SetDisplayMode(801, 0, 0, 0), -13012);
    EXPECT_EQ(SetDisplayMode(0, 0, 12, 0), -13012);
    // Opened after the mode was chosen, so the chain is made at 800 by 600.
    OpenWithPrimary(1);
    ASSERT_EQ(Flip(), 0);
    EXPECT_EQ(memory_.LastRects()[0].width, 800);
    EXPECT_EQ(memory_.LastRects()[0].height, 600);
}

TEST_F(DirectDraw, TheOffSwitchMakesTheSurfaceExportsDoNothing) {
    UseScreen(4, 2);
    OpenWithPrimary(1);
    LvHandle sprite = Surface({"rg"});
    const LvHandle back = SetDefaultSurface(1);
    ASSERT_GT(back, 1u);
    // Any nonzero value turns the exports off. ReleaseDDC hands this value back.
    shared_.DirectDrawOff = 3;

    EXPECT_EQ(InitDDraw(kShowWindow), 0);
    EXPECT_EQ(GetDDC(sprite), 0u);
    EXPECT_EQ(ReleaseDDC(sprite, 0), 3) << "the switch's own value";
    EXPECT_EQ(CanFlip(), 0);
    EXPECT_EQ(Flip(), 0);
    // Under the switch, surface creation hands out 1 instead of a surface.
    EXPECT_EQ(CreateSurface(8, 8, 0, 0), 1u);
    EXPECT_EQ(FillSurface(sprite, 0, 0, 2, 1, LetterValue('w'), 0, 0), 0);
    EXPECT_EQ(CanBlt(), 0);
    EXPECT_EQ(DDBlt(0, 0, 0, 2, 1, sprite, 0, 0, 0, 0), 0);
    EXPECT_EQ(MatchColor(0, plat::RGB(1, 2, 3)), 1);
    EXPECT_EQ(CreatePrimary(0), 0);
    EXPECT_EQ(GetScanLine(), 0);
    LvHandle copy = sprite;
    DeleteSurface(&copy);
    EXPECT_EQ(copy, sprite) << "not even the variable is touched";

    // Turned back on, so the checks below can read what the switched-off calls left.
    shared_.DirectDrawOff = 0;
    EXPECT_EQ(memory_.Presents(), 0) << "nothing was flipped";
    EXPECT_EQ(Read(sprite), (Rows{"rg"})) << "nothing was filled";
    EXPECT_EQ(Read(0), (Rows{"....", "...."})) << "nothing was copied";
    // The back handle taken before the switch still names slot 1.
    EXPECT_EQ(SetDefaultSurface(1), back) << "the chain was left as it was";
    DeleteSurface(&sprite);
    EXPECT_EQ(sprite, 0u);
}

TEST_F(DirectDraw, StaleZeroAndForeignSurfaceHandlesAreRefused) {
    UseScreen(4, 2);
    ASSERT_EQ(InitDDraw(kShowWindow), 0);
    LvHandle sprite = Surface({"rg"});
    const LvHandle old = sprite;
    DeleteSurface(&sprite);
    EXPECT_EQ(sprite, 0u);
    // A null pointer must simply be accepted.
    DeleteSurface(nullptr);

    const LvHandle source = Surface({"b"});
    // Without a primary there is no default surface either; 1 is what the off switch hands out.
    for (const LvHandle bad : {old, LvHandle{0}, LvHandle{1}, LvHandle{0x7FFF7FFF}}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GetDDC(bad), 0u);
        EXPECT_LT(ReleaseDDC(bad, 0), 0);
        EXPECT_LT(FillSurface(bad, 0, 0, 1, 1, 0, 0, 0), 0);
        // MatchColor answers -1 on a refused surface, not some other negative.
        EXPECT_EQ(MatchColor(bad, 0), -1);
        EXPECT_LT(DDBlt(bad, 0, 0, 1, 1, source, 0, 0, 0, 0), 0);
        EXPECT_LT(DDBlt(source, 0, 0, 1, 1, bad, 0, 0, 0, 0), 0);
    }

    ASSERT_EQ(CreatePrimary(1), 0);
    const LvHandle live = Surface({"bb"});
    // Even with a default surface, 0 as a source is refused; only the destination takes 0 as the
    // default.
    EXPECT_LT(DDBlt(0, 0, 0, 1, 1, 0, 0, 0, 0, 0), 0) << "a null source is no surface";
    EXPECT_LT(DDBlt(0, 0, 0, 1, 1, old, 0, 0, 0, 0), 0);
    // The DC belongs to live, so the primary refuses it, and live's DC is still out after this.
    EXPECT_LT(ReleaseDDC(0, GetDDC(live)), 0) << "a DC of another surface";
    // live's DC is the last one handed out, so 0 gives it back.
    EXPECT_EQ(ReleaseDDC(live, 0), 0) << "the last DC handed out";

    const LvHandle chainPrimary = SetDefaultSurface(0);
    ASSERT_GT(chainPrimary, 1u);
    LvHandle variable = chainPrimary;
    // DeleteSurface on a chain page zeros only the variable; the page lives on.
    DeleteSurface(&variable);
    EXPECT_EQ(variable, 0u);
    EXPECT_NE(GetDDC(chainPrimary), 0u) << "the chain goes only with DeletePrimary";
    ReleaseDDC(chainPrimary, 0);

    // Deleting the chain ends its pages and the default surface with them, so 0 and the old handle
    // both fail and slot 1 gives 0.
    DeletePrimary();
    EXPECT_EQ(GetDDC(chainPrimary), 0u);
    EXPECT_EQ(GetDDC(0), 0u) << "the default surface went with the chain";
    EXPECT_EQ(SetDefaultSurface(1), 0);
}

TEST_F(DirectDraw, SurfacesNeedAnOpenLayerAndGoWhenItCloses) {
    UseScreen(4, 2);
    // Before InitDDraw there is no layer, so creation gives 0 and the last error says not
    // initialised.
    EXPECT_EQ(CreateSurface(4, 4, 0, 0), 0u);
    EXPECT_EQ(DDGetLastError(), plat::DDERR_NOTINITIALIZED);
    EXPECT_EQ(CreatePrimary(1), -13006);
    EXPECT_EQ(InitDDraw(0), -13004) << "full-screen use needs a window";

    OpenWithPrimary(1);
    // A zero width is refused as bad parameters even with the layer open.
    EXPECT_EQ(CreateSurface(0, 4, 0, 0), 0u);
    EXPECT_EQ(DDGetLastError(), plat::DDERR_INVALIDPARAMS);
    const LvHandle back = SetDefaultSurface(1);
    // Three back buffers are refused with the same -13006 as having no layer; the last error tells
    // the reasons apart.
    EXPECT_EQ(CreatePrimary(3), -13006);
    EXPECT_EQ(DDGetLastError(), plat::DDERR_INVALIDPARAMS);
    EXPECT_EQ(SetDefaultSurface(1), back) << "a refused chain leaves the one before";
    const LvHandle left = Surface({"r"});
    EXPECT_EQ(CloseDDraw(), 1);
    EXPECT_EQ(GetDDC(left), 0u) << "a surface the program left behind went with the layer";
}

TEST_F(DirectDraw, DefaultSurfaceChoicesAndTheirResults) {
    UseScreen(4, 2);
    ASSERT_EQ(InitDDraw(kShowWindow), 0);
    struct Case {
        int32_t which;
        LvResult result;
    };
    // Without a chain, 0 to 2 answer 0, and 5 and -1 give their own results.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{5, 3}, Case{-1, -3}}) {
        EXPECT_EQ(SetDefaultSurface(c.which), c.result) << "without a chain, " << c.which;
    }

    ASSERT_EQ(CreatePrimary(1), 0);
    const LvHandle back = SetDefaultSurface(1);
    const LvHandle primary = SetDefaultSurface(0);
    EXPECT_GT(back, 1u);
    EXPECT_GT(primary, 1u);
    EXPECT_NE(back, primary);
    ASSERT_EQ(FillSurface(0, 0, 0, 1, 1, LetterValue('g'), 0, 0), 0);
    // Filling surface 0 shows at once, because the primary now takes null-surface drawing.
    EXPECT_EQ(memory_.Presents(), 1) << "the primary is now where null surfaces draw";
    // 7 answers 5, and the fill that follows still lands on the primary.
    EXPECT_EQ(SetDefaultSurface(7), 5);
    ASSERT_EQ(FillSurface(0, 1, 0, 1, 1, LetterValue('g'), 0, 0), 0);
    EXPECT_EQ(memory_.Presents(), 2) << "other values change nothing";

    // The new chain ends the old one, so the old back handle fails and surface 0 still gives a DC.
    ASSERT_EQ(CreatePrimary(1), 0) << "a second chain replaces the first";
    EXPECT_EQ(GetDDC(back), 0u);
    EXPECT_NE(GetDDC(0), 0u);
    ReleaseDDC(0, 0);
}

// The window side of a chain whose pages share one bitmap: what each showPage lends, and the
// page's letters as they stand at the call; and at each beforeDraw, where the view's reading
// of the frame lent ends, the letters of the page it was lent.
struct PageViewRecorder {
    // One showPage call: the DC lent, or 0 when the loan ends; the rectangles as {x, y, width,
    // height}; and the page as it stood at the call.
    struct Call {
        LvHandle dc;
        std::vector<std::vector<int32_t>> rects;
        Rows rows;
    };
    std::vector<Call> calls;
    std::vector<Rows> reads;

    // A DC of 0 means the loan ended, so there is no page to read and the rows are empty.
    static Rows PageRows(LvHandle dc) { return dc != 0 ? DcRows(dc) : Rows{}; }
    // The fields, in order, are size, context, showPage and beforeDraw. The context is this, so
    // the recorder must outlive the table's registration.
    LvPageView Table() {
        return LvPageView{sizeof(LvPageView), this,
                          [](void* c, LvHandle dc, const LvRect* rects, int32_t n) noexcept {
                              auto* self = static_cast<PageViewRecorder*>(c);
                              Call call{dc, {}, PageRows(dc)};
                              for (int32_t i = 0; i < n; ++i) {
                                  call.rects.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
                              }
                              self->calls.push_back(std::move(call));
                          },
                          [](void* c) noexcept {
                              auto* self = static_cast<PageViewRecorder*>(c);
                              LvHandle lent = 0;
                              // Keeps the last nonzero DC, so a call ending a loan does not hide
                              // the page that was lent before it.
                              for (const Call& call : self->calls) lent = call.dc != 0 ? call.dc : lent;
                              self->reads.push_back(PageRows(lent));
                          }};
    }
};

// With a page view the chain's pages are one bitmap: a flip lends it to the view with the
// rectangles drawn since the last flip (their union, cut into disjoint bands), copies nothing
// to the presenter, and the page drawn next already holds the frame shown. The loan ends
// before the bitmap goes, and when the view is taken away.
TEST_F(DirectDraw, APageViewShowsTheOneBitmapOfTheChainWhereItWasDrawn) {
    UseScreen(8, 4);
    PageViewRecorder recorder;
    const LvPageView view = recorder.Table();
    // Set before any chain exists, so the next chain is made as one shared bitmap.
    ASSERT_EQ(SetPageSharing(&view), 0);
    EXPECT_EQ(PagesShared(), 0) << "no chain yet";
    OpenWithPrimary(2);
    EXPECT_EQ(PagesShared(), 1);
    // The display start's round: the first flip shows the page whole, the fills are whole.
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(FillSurface(0, 0, 0, 8, 4, LetterValue('b'), 0, 0), 0);
        ASSERT_EQ(Flip(), 0);
    }
    ASSERT_EQ(recorder.calls.size(), 3u);
    for (const auto& call : recorder.calls) {
        EXPECT_EQ(call.rects, (std::vector<std::vector<int32_t>>{{0, 0, 8, 4}}));
    }
    ASSERT_EQ(FillSurface(0, 1, 0, 3, 2, LetterValue('r'), 0, 0), 0);
    ASSERT_EQ(FillSurface(0, 2, 1, 3, 2, LetterValue('g'), 0, 0), 0);
    ASSERT_EQ(Flip(), 0);
    ASSERT_EQ(recorder.calls.size(), 4u);
    // Red covers x 1 to 3 on rows 0 and 1, green x 2 to 4 on rows 1 and 2. Row 0 gives {1, 0, 3,
    // 1}, row 1 the union x 1 to 4 as {1, 1, 4, 1}, and row 2 {2, 2, 3, 1}.
    EXPECT_EQ(recorder.calls.back().rects,
              (std::vector<std::vector<int32_t>>{{1, 0, 3, 1}, {1, 1, 4, 1}, {2, 2, 3, 1}}));
    EXPECT_EQ(recorder.calls.back().rows, (Rows{"brrrbbbb", "brgggbbb", "bbgggbbb", "bbbbbbbb"}));
    EXPECT_EQ(memory_.Presents(), 0) << "nothing copied to the presenter";
    ASSERT_EQ(Flip(), 0);
    EXPECT_EQ(recorder.calls.size(), 4u) << "nothing drawn, nothing shown";
    // Read through its DC, which could have drawn anywhere: the whole page next time.
    EXPECT_EQ(Read(0), recorder.calls.back().rows) << "the next page is the frame shown";
    ASSERT_EQ(Flip(), 0);
    ASSERT_EQ(recorder.calls.size(), 5u);
    EXPECT_EQ(recorder.calls.back().rects, (std::vector<std::vector<int32_t>>{{0, 0, 8, 4}}));

    // Taking the view away ends the current loan with a showPage of DC 0.
    ASSERT_EQ(SetPageSharing(nullptr), 0);
    ASSERT_EQ(recorder.calls.size(), 6u);
    EXPECT_EQ(recorder.calls.back().dc, 0u) << "the loan ends with the view";
    EXPECT_EQ(PagesShared(), 1) << "the chain is still one bitmap";
    // Without a view, the shared page is copied to the presenter on the next flip, as the
    // fixture's first present.
    ASSERT_EQ(FillSurface(0, 0, 0, 1, 1, LetterValue('w'), 0, 0), 0);
    ASSERT_EQ(Flip(), 0);
    EXPECT_EQ(memory_.Presents(), 1) << "without a view the shared page is copied";
    EXPECT_EQ(memory_.Rows()[0][0], 'w');

    // The view is set again, but the existing chain was made without it, so deleting that chain
    // lends and ends nothing.
    ASSERT_EQ(SetPageSharing(&view), 0);
    DeletePrimary();
    EXPECT_EQ(PagesShared(), 0);
    EXPECT_EQ(recorder.calls.size(), 6u) << "a chain made without the view was never lent";
    OpenWithPrimary(1);
    EXPECT_EQ(PagesShared(), 1);
    ASSERT_EQ(Flip(), 0);
    DeletePrimary();
    // The new chain's one flip makes call 7, and DeletePrimary ends the loan with call 8 before
    // the bitmap goes.
    ASSERT_EQ(recorder.calls.size(), 8u);
    EXPECT_EQ(recorder.calls.back().dc, 0u) << "the loan ends before the bitmap goes";
    ASSERT_EQ(SetPageSharing(nullptr), 0);
}

// The view may read a lent page after showPage has returned: the first drawing on the bitmap
// after a loan, by any of the calls that draw, waits for the view once, before it draws.
TEST_F(DirectDraw, DrawingOnALentPageWaitsOnceForTheViewToHaveReadIt) {
    UseScreen(4, 1);
    PageViewRecorder recorder;
    const LvPageView view = recorder.Table();
    ASSERT_EQ(SetPageSharing(&view), 0);
    OpenWithPrimary(1);
    // Two full flips, so the chain is past its first round and a page is on loan.
    for (int page = 0; page < 2; ++page) {
        ASSERT_EQ(FillSurface(0, 0, 0, 4, 1, LetterValue('b'), 0, 0), 0);
        ASSERT_EQ(Flip(), 0);
    }
    const size_t start = recorder.reads.size();
    // A surface outside the chain, so drawing on it never waits for the view.
    LvHandle source = CreateSurface(1, 1, 0, 0);
    ASSERT_NE(source, 0u);
    ASSERT_EQ(FillSurface(source, 0, 0, 1, 1, LetterValue('g'), 0, 0), 0);
    EXPECT_EQ(recorder.reads.size(), start) << "not a page of the chain";
    // A one-pixel piece of source placed at x 2 of the page, for the compose call below.
    const LvComposeLayer piece{source, 2, 0, 1, 1, 0, 0, 0};
    // Four calls that each draw on the default page: a fill, a copy, a compose, and a DC taken and
    // given back.
    const std::vector<std::function<void(char)>> draws = {
        [](char c) { ASSERT_EQ(FillSurface(0, 0, 0, 1, 1, LetterValue(c), 0, 0), 0); },
        [&](char) { ASSERT_EQ(DDBlt(0, 1, 0, 1, 1, source, 0, 0, 0, 0), 0); },
        [&](char) { ASSERT_EQ(DDCompose(0, 2, 0, 1, 1, LetterValue('b'), &piece, 1, 0), 0); },
        [](char) {
            const LvHandle dc = GetDDC(0);
            ASSERT_NE(dc, 0u);
            ASSERT_EQ(ReleaseDDC(0, dc), 0);
        },
    };
    char letter = 'r';
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE("drawing call " + std::to_string(i));
        // The page as the view was last lent it, which the wait must read before the drawing
        // changes it.
        const Rows lent = recorder.calls.back().rows;
        const size_t before = recorder.reads.size();
        draws[i](letter);
        ASSERT_EQ(recorder.reads.size(), before + 1);
        EXPECT_EQ(recorder.reads.back(), lent) << "read before the drawing";
        // A different drawing call right after must not wait again on the same loan.
        draws[(i + 1) % draws.size()](letter);
        EXPECT_EQ(recorder.reads.size(), before + 1) << "once a loan";
        // The letter at x 3 changes each frame, r then w, so every flip has something new to lend
        // and starts a fresh loan.
        ASSERT_EQ(FillSurface(0, 3, 0, 1, 1, LetterValue(letter), 0, 0), 0);
        ASSERT_EQ(Flip(), 0);
        letter = letter == 'r' ? 'w' : 'r';
    }
    DeleteSurface(&source);
    ASSERT_EQ(SetPageSharing(nullptr), 0);
}

TEST_F(DirectDraw, APageViewTableWithoutItsCallIsRefused) {
    // Without a showPage call the table is refused.
    LvPageView view{sizeof(LvPageView), nullptr, nullptr, nullptr};
    EXPECT_EQ(SetPageSharing(&view), -13013);
    // A showPage is present, but the size is one byte short, which is refused with the same code.
    view =
        LvPageView{sizeof(LvPageView) - 1, nullptr, [](void*, LvHandle, const LvRect*, int32_t) noexcept {}, nullptr};
    EXPECT_EQ(SetPageSharing(&view), -13013);
    EXPECT_EQ(SetPageSharing(nullptr), 0);
}

// Long work that steps the show asks CanFlip before it flips: "still drawing" lets it go on
// with its work, where a flip would wait for the rest of the period. A display without a
// refresh rate flips at the show's 20 ms step.
TEST_F(DirectDraw, AFlipIsPendingUntilItsRefreshPeriodIsOver) {
    using Clock = std::chrono::steady_clock;
    UseScreen(4, 2);
    OpenWithPrimary(1);
    // The display start's round over the new chain shows nothing yet: never pending, and the
    // show's first frame after it has no frame to keep pace with either.
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(CanFlip(), 0) << page;
        ASSERT_EQ(Flip(), 0);
    }
    EXPECT_EQ(CanFlip(), 0) << "the first frame waits for no frame of the clearing";
    ASSERT_EQ(Flip(), 0);
    // Taken right after the flip, so the pending check below measures from the flip.
    const Clock::time_point flipped = Clock::now();
    const LvResult asked = CanFlip();
    const int32_t error = DDGetLastError();
    // Only a machine that stalled for most of the period between the two calls sees it over.
    if (Clock::now() - flipped < std::chrono::milliseconds(15)) {
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(error, plat::DDERR_WASSTILLDRAWING);
    }
    // 21 ms is just past the 20 ms step, so the period is over and CanFlip clears the last error.
    std::this_thread::sleep_until(flipped + std::chrono::milliseconds(21));
    EXPECT_EQ(CanFlip(), 0);
    EXPECT_EQ(DDGetLastError(), 0);
}

TEST_F(DirectDraw, TheScanLineStaysOnTheDisplay) {
    UseScreen(4, 2);
    OpenWithPrimary(1);
    ASSERT_EQ(Flip(), 0);
    // Sampled many times, since the answer depends on the moment. Each must be -1 or a line from 1
    // to 2 on this 2-row screen.
    for (int i = 0; i < 50; ++i) {
        const LvResult line = GetScanLine();
        EXPECT_TRUE(line == -1 || (line >= 1 && line <= 2)) << line;
    }
    EXPECT_EQ(CanBlt(), 0);
}

}  // namespace
