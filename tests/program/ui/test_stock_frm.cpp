// The stock windows as the program opens them, under the offscreen platform with the real
// engine: "/l" on the demo stock opens one with its menu bar; ten can be open, the eleventh
// goes at once; closing one frees its slot for the next; the last one's closing ends the
// program.
#include <QCoreApplication>
#include <QMenuBar>
#include <QScrollBar>
#include <QApplication>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "program/core/binding/engine_binding.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/service_window.h"
#include "program/core/startup/startup.h"
#include "program/core/settings/settings.h"
#include "program/stock_data/stock_loading.h"
#include "program/stock_data/stock_state.h"
#include "program/stock/stock_windows_state.h"
#include "program/ui/cfg_frm.h"
#include "program/ui/stock_frm.h"
#include "program/ui/window_ops_qt.h"
#include "program/core/windows/window_placement.h"
#include "screenshot.h"
#include "stock_frm_fixture.h"

namespace {

using core_test::u16;
using core_test::utf8;

class StockWindowsOpen : public stock_frm_test::StockFrmTest {};

TEST_F(StockWindowsOpen, SlashLOnTheDemoStockOpensAStockWindow) {
    const yov::MainResult result = yov::Main(u"/l");
    ASSERT_TRUE(result.keepRunning);
    yov::StockFrm* frm = Frm(1);
    ASSERT_NE(frm, nullptr) << "the stock window takes slot 1";
    EXPECT_TRUE(frm->isVisible());
    EXPECT_GT(yov::programState().Shared.StockCount, 0) << "the demo stock was loaded";
    EXPECT_NE(frm->windowTitle().toUpper().indexOf(QStringLiteral("DEMO.STK")), -1) << frm->windowTitle().toStdString();
    QMenuBar* bar = yov::windowOps().menuBarOf(frm);
    ASSERT_NE(bar, nullptr) << "the stock windows' menu bar";
    EXPECT_FALSE(bar->actions().isEmpty());
    runFor(200);
    EXPECT_GT(frm->window().CellCount, 0) << "laid out";
    EXPECT_EQ(yov::serviceState().RefreshCountdown[1], 0) << "and drawn by the service timer";
    EXPECT_EQ(frm->window().VscrValue(), 1);
    EXPECT_TRUE(exitCodes_.empty());
}

TEST_F(StockWindowsOpen, TenOpenTheEleventhIsRefusedAndClosingOneFreesItsSlot) {
    ASSERT_TRUE(yov::Main(u"/l").keepRunning);
    ASSERT_NE(Frm(1), nullptr);
    for (int n = 2; n <= 10; ++n) {
        yov::StockFrm* frm = yov::OpenStockWindow();
        ASSERT_NE(frm, nullptr) << n;
        EXPECT_EQ(frm->window().Slot, n);
        EXPECT_EQ(Frm(n), frm);
    }
    EXPECT_EQ(yov::stockWindows().StockWindowCount, 10);
    EXPECT_EQ(yov::OpenStockWindow(), nullptr) << "all ten slots are taken";
    EXPECT_EQ(yov::stockWindows().StockWindowCount, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int n = 1; n <= 10; ++n) EXPECT_NE(Frm(n), nullptr) << n << " stays open";

    yov::StockFrm* fourth = Frm(4);
    fourth->window().SetVscrValue(1);
    ASSERT_TRUE(fourth->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frm(4), nullptr);
    EXPECT_EQ(yov::programState().WindowTable[4].inUse, 0);
    EXPECT_EQ(yov::stockWindows().StockWindowCount, 9);
    yov::StockFrm* again = yov::OpenStockWindow();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->window().Slot, 4) << "the first free slot";
    runFor(100);
    EXPECT_TRUE(exitCodes_.empty());

    // Ctrl+F4 closes a window, pressed or as a command; when the last has gone the program ends.
    QTest::keyClick(Frm(1), Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frm(1), nullptr);
    EXPECT_TRUE(exitCodes_.empty());
    for (int n = 2; n <= 10; ++n) {
        int16_t code = 2 * 256 + 115;
        int32_t a1 = 0, a2 = 0, a3 = 0, a4 = 0;
        EXPECT_TRUE(Frm(n)->FCmd(code, a1, a2, a3, a4)) << n;
    }
    EXPECT_TRUE(runUntilEnded()) << "the last stock window's closing shuts the program down";
    EXPECT_EQ(yov::stockWindows().StockWindowCount, 0);
    EXPECT_EQ(yov::serviceState().HighestStockSlot, 0);
}

// Ctrl+W pressed nine times in the newest window, as a user does: each new window without a
// place of its own opens offset from the one before, inside the screen, so that it is seen
// to open (they all opened at one place and size, and Ctrl+W looked as if it did nothing).
TEST_F(StockWindowsOpen, CtrlWOpensEachNewWindowOffsetFromTheOneBeforeWithinTheScreen) {
    ASSERT_TRUE(yov::Main(u"/l").keepRunning);
    runFor(100);
    const QRect screen(QPoint(0, 0), yov::screenSizePx());
    for (int n = 2; n <= 10; ++n) {
        yov::StockFrm* newest = Frm(n - 1);
        ASSERT_NE(newest, nullptr) << n - 1;
        newest->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([newest] { return newest->isActiveWindow(); })) << n - 1;
        QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : newest;
        QTest::keyClick(focus, Qt::Key_W, Qt::ControlModifier);
        runFor(20);
        ASSERT_NE(Frm(n), nullptr) << "Ctrl+W opened window " << n;
    }
    runFor(200);  // the service timer repeats each recorded move
    for (int n = 2; n <= 10; ++n) {
        const QRect before = Frm(n - 1)->frameGeometry(), now = Frm(n)->frameGeometry();
        SCOPED_TRACE(n);
        EXPECT_TRUE(screen.contains(now)) << "inside the screen";
        EXPECT_NE(now.topLeft(), before.topLeft()) << "not where the one before stands";
        EXPECT_TRUE(now.left() > before.left() || now.left() == 0) << "to the right, or again at the left";
        EXPECT_TRUE(now.top() > before.top() || now.top() == 0) << "lower, or again at the top";
        EXPECT_GE(now.height(), Frm(1)->frameGeometry().height() / 2 - 1) << "shortened at most to half";
    }
    yov_test::keepScreen(Frm(10), "stock-cascade.png");
    // A window whose slot has a stored place opens there, as before.
    const QRect third = Frm(3)->geometry();
    Frm(3)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    yov::StockFrm* again = yov::OpenStockWindow();
    ASSERT_NE(again, nullptr);
    runFor(100);
    EXPECT_EQ(again->window().Slot, 3);
    EXPECT_EQ(again->geometry(), third) << "its stored place";
}

// The first window shows its pictures whole: it is as wide as the widest picture it shows
// with the information column and the scroll bar beside it, within the screen.
class FirstStockWindow : public stock_frm_test::StockFrmTest {
protected:
    // The demo's stock and pictures in a folder of the test's, at another picture height.
    std::string demoAtHeight(int height) {
        const std::filesystem::path copy = std::filesystem::path(folder()) / "low";
        std::filesystem::create_directories(copy);
        for (const auto& e : std::filesystem::directory_iterator(YOV_DEMO_DATA))
            std::filesystem::copy_file(e.path(), copy / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        std::ifstream in(std::string(YOV_DEMO_DATA) + "/demo.stk");
        std::stringstream text;
        text << in.rdbuf();
        std::string lines = text.str();
        lines.replace(lines.find("$IMGY 60"), 8, "$IMGY " + std::to_string(height));
        const std::string stock = (copy / "demo.stk").string();
        std::ofstream(stock) << lines;
        return stock;
    }

    void expectPicturesWhole(const char* shot) {
        ASSERT_TRUE(yov::Main(u"/l").keepRunning);
        runFor(300);  // drawn, widened, laid out and drawn again
        yov::StockFrm* frm = Frm(1);
        ASSERT_NE(frm, nullptr);
        const yov::StockWindow& w = frm->window();
        ASSERT_GT(w.CellCount, 5);
        for (int32_t i = 1; i <= w.CellCount; ++i) {
            const yov::StockCell& cell = w.Cells[static_cast<size_t>(i)];
            EXPECT_LE(cell.FitWidth, w.BoxWidth) << "row " << i << " is cut at the scroll bar";
            EXPECT_EQ(cell.DrawWidth, cell.FitWidth) << "row " << i;
        }
        EXPECT_TRUE(QRect(QPoint(0, 0), yov::screenSizePx()).contains(frm->frameGeometry()));
        yov_test::keepScreen(frm, shot);
    }
};

// The demo's coaches and railcar were cut at the scroll bar of a window 300 pixels wide:
// its size took no information column.
TEST_F(FirstStockWindow, ShowsTheDemoStocksPicturesWhole) { expectPicturesWhole("stock-first.png"); }

// At a smaller picture height the default width leaves the coaches cut: the window widens
// after its first drawing has built them.
TEST_F(FirstStockWindow, WidensToTheWidestPictureItsFirstDrawingBuilt) {
    yov::SaveRegString(u"Stock01", u16(demoAtHeight(24)));
    expectPicturesWhole("stock-first-low.png");
}

TEST_F(StockWindowsOpen, SlashTOpensTheSettingsDialogAndThenAStockWindow) {
    yov::WireSettingsDialog();
    ASSERT_TRUE(yov::Main(u"/t").keepRunning);
    const yov::WindowSlot& settings = yov::programState().WindowTable[yov::kSettingsSlot];
    ASSERT_NE(settings.inUse, 0) << "the settings dialog took slot 33";
    EXPECT_TRUE(settings.window->isVisible());
    yov::StockFrm* frm = Frm(1);
    ASSERT_NE(frm, nullptr) << "and a stock window slot 1";
    EXPECT_TRUE(frm->isVisible());
    runFor(200);
    EXPECT_GT(frm->window().CellCount, 0);
    EXPECT_GT(yov::programState().Shared.StockCount, 0) << "the stock the dialog emptied is read again";
    frm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    runFor(50);
    EXPECT_TRUE(exitCodes_.empty()) << "the settings dialog keeps the program running";
    yov::PostDeferredAction(0);
    EXPECT_TRUE(runUntilEnded());
}

}  // namespace
