// InitDLL and CloseDLL as the program's binding and shutdown use them: a repeated start
// refreshes without starting workers again, a repeated stop does nothing, a stop and a new
// start bring everything back, and the process-detach handler stops the library without
// calling the program.
#include <gtest/gtest.h>

#include "blit_fixture.h"
#include "engine/display/blit.h"
#include "engine/pictures/colour_tables.h"
#include "engine/base/engine_state.h"
#include "engine/base/events.h"
#include "engine/base/library.h"
#include "engine/pictures/loader.h"
#include "engine/ui/menus.h"
#include "engine/ui/windows.h"
#include "fake_window_ops.h"
#include "lumvatek/exports.h"
#include "lumvatek/shared.h"

namespace {

// g_events counts the calls of countEvent, the event callback given to InitDLL; SetUp zeroes it,
// and the detach test compares it before and after ProcessDetach to prove the teardown sent no
// event.
int g_events = 0;
int32_t countEvent(DllEventRec*) noexcept {
    ++g_events;
    return 0;
}
// randomZero is the random procedure handed to InitDLL; the binding test compares its address with
// what the binding keeps after CloseDLL.
int32_t randomZero(int32_t, int32_t) noexcept { return 0; }

// Each test starts with reset menus and windows and the fake window operations installed, so
// OpenFrm records its hooks in ops_ instead of touching real windows; ticks come from
// ManualTickTest.
class LibraryStart : public blittest::ManualTickTest {
protected:
    void SetUp() override {
        ManualTickTest::SetUp();
        g_events = 0;
        lvk::ResetMenusForTest();
        lvk::ResetWindowsForTest();
        SetWindowOps(ops_.table());
    }
    void TearDown() override {
        // CloseDLL runs even after a test has already stopped the library, since a repeated
        // CloseDLL returns 0 and changes nothing; the callback is cleared by hand because CloseDLL
        // keeps it.
        CloseDLL();
        lvk::SetEventCallback(nullptr);
        lvk::ResetMenusForTest();
        lvk::ResetWindowsForTest();
        ManualTickTest::TearDown();
    }
    // The stock descriptor becomes the binding's first array and the instance defaults to 7; the
    // tests read both back from lvk::Binding().
    LvResult Init(SharedState* shared, LvInstance instance = 7) {
        return InitDLL(instance, countEvent, randomZero, shared, stock_.desc(), nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    // Registers a window in slot 1, which builds the menus through the fake operations.
    void OpenWindow() {
        FormLimits limits;
        // OpenFrm on slot 1 is expected to return 0xFFFF, and the menus must exist afterwards so
        // the tests can see whether a start or stop destroys them.
        ASSERT_EQ(OpenFrm(1, 0x100, &limits), 0xFFFF);
        ASSERT_TRUE(lvk::MenusBuilt());
    }
    // True only if all 256 entries of the red, green and blue tables map each value to itself.
    static bool ColourTablesAreIdentity() {
        const lvk::ColourTables& t = lvk::XColorTables();
        for (int i = 0; i < 256; ++i) {
            if (t.Red[i] != i || t.Green[i] != i || t.Blue[i] != i) return false;
        }
        return true;
    }
    // The inverted table maps 0 to 255 and 255 to 0, so the tables stop being identity; a later
    // InitDLL must bring them back.
    static void SetTranslation() {
        uint8_t table[256];
        for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
        SetXColor(table, table, table);
        ASSERT_FALSE(ColourTablesAreIdentity());
    }

    testing_ops::FakeWindowOps ops_;
    SharedArray<StockEntry> stock_;
    // Two shared records let a test tell which start the ticks write to.
    SharedState first_;
    SharedState second_;
};

TEST_F(LibraryStart, ASecondInitDllRefreshesTheBindingAndStartsNothing) {
    ASSERT_EQ(Init(&first_), 0);
    EXPECT_TRUE(lvk::LibraryInitialised());
    EXPECT_EQ(lvk::BlitThreadsAlive(), 1);
    OpenWindow();
    SetTranslation();

    // The second start uses another record and instance 9, so every binding value it refreshes can
    // be told from the first start's.
    EXPECT_EQ(Init(&second_, 9), 0);
    EXPECT_EQ(lvk::BlitThreadsAlive(), 1) << "one blit thread";
    EXPECT_TRUE(lvk::PictureLoaderRunning());
    EXPECT_TRUE(lvk::BlitTimerRunning()) << "the timer of the first start keeps running";
    EXPECT_TRUE(ColourTablesAreIdentity()) << "translations set earlier are dropped";
    EXPECT_FALSE(lvk::MenusBuilt()) << "the menus are destroyed";
    EXPECT_EQ(lvk::Shared(), &second_);
    EXPECT_EQ(lvk::Binding().instance, 9u);
    EXPECT_EQ(lvk::Binding().arrays[0], stock_.desc());
    // Tick goes to the newest manual source; only the first start's timer exists, so this tick
    // comes from it.
    ASSERT_TRUE(Tick());
    EXPECT_EQ(BatchBlt(0, nullptr, 0), 1) << "a tick with nothing pending";
    EXPECT_NE(second_.LastTickMs.load(), 0) << "ticks go to the record of the latest start";
}

TEST_F(LibraryStart, CloseDllTwiceOrBeforeInitDllDoesNothing) {
    // The window is opened before any InitDLL, so a CloseDLL that did work would destroy these
    // menus.
    OpenWindow();
    EXPECT_EQ(CloseDLL(), 0);
    EXPECT_TRUE(lvk::MenusBuilt()) << "a library that was never started is not stopped";

    ASSERT_EQ(Init(&first_), 0);
    EXPECT_EQ(CloseDLL(), 0);
    EXPECT_FALSE(lvk::LibraryInitialised());
    EXPECT_EQ(lvk::BlitThreadsAlive(), 0);
    EXPECT_FALSE(lvk::PictureLoaderRunning());
    EXPECT_EQ(lvk::Shared(), nullptr);
    // The menus are built again after the stop, so the second CloseDLL has something it could
    // wrongly destroy.
    OpenWindow();
    EXPECT_EQ(CloseDLL(), 0) << "the second CloseDLL returns 0";
    EXPECT_TRUE(lvk::MenusBuilt()) << "and changes nothing";
}

TEST_F(LibraryStart, CloseDllKeepsTheBindingButTheSharedRecord) {
    ASSERT_EQ(Init(&first_), 0);
    ASSERT_EQ(CloseDLL(), 0);
    EXPECT_EQ(lvk::Shared(), nullptr);
    EXPECT_EQ(lvk::Binding().instance, 7u);
    EXPECT_EQ(lvk::Binding().random, &randomZero);
    EXPECT_EQ(lvk::EventCallback(), &countEvent) << "only the process detach forgets the callback";
}

TEST_F(LibraryStart, InitCloseInitStartsTheWorkersAgain) {
    ASSERT_EQ(Init(&first_), 0);
    ASSERT_EQ(CloseDLL(), 0);
    EXPECT_FALSE(lvk::BlitTimerRunning());
    ASSERT_EQ(Init(&second_), 0);
    EXPECT_TRUE(lvk::LibraryInitialised());
    EXPECT_TRUE(lvk::BlitTimerRunning());
    EXPECT_EQ(lvk::BlitThreadsAlive(), 1);
    EXPECT_TRUE(lvk::PictureLoaderRunning());
    ASSERT_TRUE(Tick());
    EXPECT_EQ(BatchBlt(0, nullptr, 0), 1) << "a tick with nothing pending";
    EXPECT_NE(second_.LastTickMs.load(), 0);
}

TEST_F(LibraryStart, ProcessDetachStopsEverythingWithoutCallingTheProgramBack) {
    ASSERT_EQ(Init(&first_), 0);
    OpenWindow();
    const int eventsBefore = g_events;
    // Exactly one window hook is recorded, and the detach must undo that same hook by its token.
    ASSERT_EQ(ops_.hooks.size(), 1u);

    // ProcessDetach drops the event callback as well, unlike CloseDLL.
    lvk::ProcessDetach();
    EXPECT_EQ(lvk::EventCallback(), nullptr);
    EXPECT_EQ(g_events, eventsBefore) << "no event during the teardown";
    ASSERT_EQ(ops_.unhooks.size(), 1u) << "the registered window gets its own handling back";
    EXPECT_EQ(ops_.unhooks[0].token, ops_.hooks[0].token);
    // After the detach, slot 1 no longer holds a window.
    EXPECT_EQ(lvk::FormWindow(1), 0u);
    EXPECT_FALSE(lvk::LibraryInitialised());
    EXPECT_FALSE(lvk::BlitTimerRunning());
    EXPECT_EQ(lvk::BlitThreadsAlive(), 0);
    EXPECT_FALSE(lvk::PictureLoaderRunning());
    EXPECT_FALSE(lvk::MenusBuilt());
}

}  // namespace
