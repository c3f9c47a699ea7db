// The show windows under the platform the tests run on (offscreen, or Xvfb when run by hand
// with QT_QPA_PLATFORM=xcb): their sizes, the re-creation a resize asks for, keys, clicks and
// moves reaching the show, close requests told apart, and frames put on screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core_fixture.h"
#include "program/core/state/program_state.h"
#include "program/show_data/display_state.h"
#include "program/show/show_input.h"
#include "program/show/show_panel.h"
#include "program/show_data/show_state.h"
#include "program/show/show_window_rules.h"
#include "program/ui/show_windows.h"

namespace {

// Clears the show settings before and after each test, so limits or keys set by one test never
// reach the next.
class ShowWindowsTest : public core_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        yov::programState().settings.Show = yov::ShowSettings{};
    }
    void TearDown() override {
        yov::programState().settings.Show = yov::ShowSettings{};
        CoreTest::TearDown();
    }
    // The speed panel open, with the line limit it would go back to when cancelled.
    static void openPanel() {
        // Sets the stored line limit (9) apart from the saved one (4), so panelCancelled can tell
        // a cancel by the limit going back to 4.
        yov::panelState().PanelOpen = 1;
        yov::panelState().SavedLinV = 4;
        yov::programState().settings.Show.LimLinV[0] = 9;
    }
    static bool panelCancelled() {
        return yov::panelState().PanelOpen == 0 && yov::programState().settings.Show.LimLinV[0] == 4;
    }
    // A windowed show's view, shown and exposed, its first paints done.
    static std::unique_ptr<yov::ShowView> shownWindowedView() {
        // The first paints are let through before the view is returned, so the paint counts and
        // regions in later tests hold only what those tests cause.
        auto view = yov::MakeShowView(0);
        view->clearAndShow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(yov::ShowWindowOf(view.get())));
        QCoreApplication::processEvents();
        return view;
    }
};

// Uses the virtual geometry of the primary screen, which is the whole area a full-screen show is
// placed over.
QSize screenSize() { return QGuiApplication::primaryScreen()->virtualGeometry().size(); }

// The windowed show opens at 800 x 600 inner size and enters the first window table slot. A resize
// sets RecreateRequest and cancels an open panel. The next clearAndShow builds a screen DC whose
// bitmap matches the new 640 x 400 size.
TEST_F(ShowWindowsTest, WindowedShowOpensAtItsFirstSizeAndResizeRecreatesTheSurfaces) {
    auto view = yov::MakeShowView(0);
    yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
    ASSERT_NE(w, nullptr);
    view->clearAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    int32_t width = 0;
    int32_t height = 0;
    view->innerSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Yov"));
    EXPECT_EQ(yov::programState().WindowTable[0].window, w);

    openPanel();
    w->resize(640, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(yov::showState().RecreateRequest, 1);
    EXPECT_TRUE(panelCancelled());
    view->clearAndShow();
    plat::BitmapDesc desc;
    ASSERT_TRUE(plat::GetObject(plat::GetCurrentBitmap(view->screenDc()), desc));
    EXPECT_EQ(desc.width, 640);
    EXPECT_EQ(desc.height, 400);
    view->closeFromProgram();
}

// The full-screen window takes the screen's size, frameless and kept on top.
TEST_F(ShowWindowsTest, FullScreenShowCoversTheScreen) {
    auto view = yov::MakeShowView(1);
    yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
    const QSize screen = screenSize();
    view->placeOverScreen(false, screen.width(), screen.height());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->size(), screen);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // A resize of the full-screen window asks for nothing.
    w->resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(yov::showState().RecreateRequest, 0);
    view->closeFromProgram();
}

// Keys reach the show's commands as Shift x 256 + key code: what each does to the show tells
// which code arrived.
TEST_F(ShowWindowsTest, KeysReachTheShowsCommands) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> happened;
    };
    const yov::ShowState& ss = yov::showState();
    const Case cases[] = {
        {"F6 starts line by line", Qt::Key_F6, Qt::NoModifier, [&] { return ss.StartMode == 1; }},
        {"F7 starts all lines", Qt::Key_F7, Qt::NoModifier, [&] { return ss.StartMode == 2; }},
        {"7 takes seven single steps", Qt::Key_7, Qt::NoModifier,
         [&] { return ss.StepMode == 1 && ss.StepCountdown == 7; }},
        {"Shift+7 starts seven trains", Qt::Key_7, Qt::ShiftModifier, [&] { return ss.StartCredits == 7; }},
        {"S takes one step", Qt::Key_S, Qt::NoModifier, [&] { return ss.StepCountdown == 1; }},
        {"Ctrl+S is not S", Qt::Key_S, Qt::ControlModifier, [&] { return ss.StepCountdown == 0; }},
        {"Space pauses", Qt::Key_Space, Qt::NoModifier, [&] { return ss.StepMode == 1; }},
        {"Alt+F7 is not F7", Qt::Key_F7, Qt::AltModifier, [&] { return ss.StartMode == 0; }},
        {"Esc stops", Qt::Key_Escape, Qt::NoModifier, [] { return yov::programState().run.StopRequest == 1; }},
        {"Enter stops", Qt::Key_Return, Qt::NoModifier, [] { return yov::programState().run.StopRequest == 1; }},
    };
    // Other keys do not stop the show, so that each key's own command shows.
    yov::programState().settings.Show.NStpKey = {1, 1};
    // Each key is checked in both modes, windowed (0) and full screen (1).
    for (uint8_t mode : {0, 1}) {
        auto view = yov::MakeShowView(mode);
        yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        for (const Case& k : cases) {
            // Every watched field is cleared before each key. Cases such as Ctrl+S and Alt+F7 pass
            // only when their field stays at zero, so a value left by the case before would be
            // read as a wrong command.
            yov::ShowState& s = yov::showState();
            s.StartMode = 0;
            s.StartCredits = 0;
            s.StepMode = 0;
            s.StepCountdown = 0;
            yov::programState().run.StopRequest = 0;
            QTest::keyClick(w, k.key, k.modifiers);
            EXPECT_TRUE(k.happened()) << "mode " << int(mode) << ": " << k.what;
        }
        yov::programState().run.StopRequest = 0;
        view->closeFromProgram();
    }
}

TEST_F(ShowWindowsTest, ClicksAndMovesReachTheShow) {
    // Under DirectDraw a right click asks the next frame step for the popup at its place.
    yov::programState().run.BatchMode = 1;
    auto view = yov::MakeShowView(1);
    yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::mouseClick(w, Qt::RightButton, Qt::ShiftModifier, QPoint(12, 34));
    // A move as the window system delivers it (QTest's moves the pointer, which not every
    // platform reports back).
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 50), w->mapToGlobal(QPointF(40, 50)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    const yov::ShowInputState& input = yov::showInput();
    // The Shift right click at (12, 34) is recorded as a popup request at that point. The sent
    // move sets the last pointer place to (40, 50).
    EXPECT_EQ(input.DisplayRequest, yov::display_request::kPopup);
    EXPECT_EQ(input.RightClickX, 12);
    EXPECT_EQ(input.RightClickY, 34);
    EXPECT_EQ(input.LastX, 40);
    EXPECT_EQ(input.LastY, 50);
    EXPECT_EQ(yov::programState().run.StopRequest, 0) << "neither stops a show whose mode lets them";
    // Clears the popup request so the next frame step of a later test does not act on it.
    yov::showInput().DisplayRequest = yov::display_request::kNone;
    view->closeFromProgram();
}

// The first user close is refused: it only sets StopRequest and the window stays. The close that
// follows while the stop is pending is taken as the main loop's own close. It is accepted and
// clears StopRequest.
TEST_F(ShowWindowsTest, WindowedCloseBoxAsksOnceThenCloses) {
    auto view = yov::MakeShowView(0);
    yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    yov::ProgramState& st = yov::programState();
    EXPECT_FALSE(w->close());
    EXPECT_EQ(st.run.StopRequest, 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->close());           // the main loop's own close: no second request
    EXPECT_EQ(st.run.StopRequest, 0);  // a later show starts clean
}

TEST_F(ShowWindowsTest, FullScreenWindowRefusesEveryCloseButTheProgramsOwn) {
    auto view = yov::MakeShowView(1);
    yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_FALSE(w->close());  // not the user's and not the program's: the system stops the show
    EXPECT_EQ(yov::programState().run.StopRequest, 1);
    EXPECT_TRUE(w->isVisible());
    view->closeFromProgram();
    EXPECT_FALSE(w->isVisible());
}

// A windowed close is refused and asks for a stop the first time, and is accepted once a stop is
// pending. A full-screen close is accepted only from the program. A user close there is refused
// with no stop, and a system close is refused but asks for a stop.
TEST(ShowCloseRules, Table) {
    struct Case {
        const char* name;
        bool full;
        yov::UnloadMode mode;
        uint8_t stopBefore;
        yov::CloseAnswer answer;
        uint8_t stopAfter;
    };
    using yov::CloseAnswer;
    using yov::UnloadMode;
    const Case cases[] = {
        {"window, first request", false, UnloadMode::User, 0, CloseAnswer::Cancel, 1},
        {"window, stop already asked", false, UnloadMode::User, 1, CloseAnswer::Close, 1},
        {"full, Alt+F4", true, UnloadMode::User, 0, CloseAnswer::Cancel, 0},
        {"full, logging off", true, UnloadMode::System, 0, CloseAnswer::Cancel, 1},
        {"full, the program", true, UnloadMode::Program, 0, CloseAnswer::Close, 0},
    };
    for (const Case& k : cases) {
        uint8_t stop = k.stopBefore;
        // The stop flag is passed by reference, and the call updates it along with its answer.
        const CloseAnswer a = k.full ? yov::FullScreenCloseRequest(k.mode, stop) : yov::WindowedCloseRequest(stop);
        EXPECT_EQ(a, k.answer) << k.name;
        EXPECT_EQ(stop, k.stopAfter) << k.name;
    }
}

TEST_F(ShowWindowsTest, MinimisingNeitherCancelsThePanelNorRecreates) {
    openPanel();
    // The true argument is the minimised case the test's name speaks of. It leaves RecreateRequest
    // at 0 and the panel open.
    yov::WindowedResize(true, 0);
    EXPECT_EQ(yov::showState().RecreateRequest, 0);
    EXPECT_EQ(yov::panelState().PanelOpen, 1);
}

TEST_F(ShowWindowsTest, PresentedRectanglesReachTheWindow) {
    auto view = yov::MakeShowView(0);
    yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
    view->setBackgroundColour(plat::RGB(20, 40, 60));
    view->clearAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const plat::HDC dc = view->screenDc();
    const plat::HBRUSH brush = plat::CreateSolidBrush(plat::RGB(250, 200, 0));
    // A RECT gives right and bottom edges while an LvRect gives width and height. So the filled
    // area (100, 50, 300, 110) and the presented one (100, 50, 200 x 60) are the same.
    const plat::RECT r{100, 50, 300, 110};
    plat::FillRect(dc, &r, brush);
    plat::DeleteObject(brush);
    const LvRect changed{100, 50, 200, 60};
    w->presenter().present(dc, &changed, 1);
    QCoreApplication::processEvents();
    const QImage shown = w->grab().toImage();
    if (const char* out = std::getenv("YOV_SHOW_SCREENSHOT")) shown.save(QString::fromUtf8(out));
    // Inside the presented area the fill shows, and outside it the background colour set before
    // clearAndShow shows.
    EXPECT_EQ(QColor(shown.pixel(150, 80)), QColor(250, 200, 0));
    EXPECT_EQ(QColor(shown.pixel(10, 10)), QColor(20, 40, 60));
    view->closeFromProgram();
}

// The region of the paint events a widget receives.
struct RegionRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
        // Adds up the region of every paint, so one call of showPresented that sends several
        // paints is still checked as a whole. Returning false lets the widget paint as usual.
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(ShowWindowsTest, APresentedFrameIsOnScreenWithoutWaitingForTheEventLoop) {
    auto view = shownWindowedView();
    yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
    PaintCounter counter;
    w->installEventFilter(&counter);
    const LvRect changed{10, 10, 40, 20};
    w->presenter().present(view->screenDc(), &changed, 1);
    // showPresented paints the pending presentation before it returns. A second call with nothing
    // new presented paints nothing. The wait shows that no paint was queued on top of the direct
    // one.
    view->showPresented();
    EXPECT_EQ(counter.paints, 1) << "painted at once, on the show's own thread";
    view->showPresented();
    EXPECT_EQ(counter.paints, 1) << "nothing new, nothing painted";
    QTest::qWait(20);
    EXPECT_EQ(counter.paints, 1) << "no repaint left behind for the event loop";
    w->removeEventFilter(&counter);
    view->closeFromProgram();
}

// A presentation that no showPresented follows, on the show's own thread or on another (the
// blit thread's batches), is painted by the event loop alone, once.
TEST_F(ShowWindowsTest, APresentedFrameIsPaintedByTheEventLoopWhenTheShowDoesNot) {
    auto view = shownWindowedView();
    yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
    PaintCounter counter;
    w->installEventFilter(&counter);
    const LvRect changed{10, 10, 40, 20};
    for (const bool otherThread : {false, true}) {
        counter.paints = 0;
        if (otherThread) {
            // The thread is joined before the count is read, so the presentation is complete by
            // then, yet no paint has happened until the event loop runs.
            std::thread([&] { w->presenter().present(view->screenDc(), &changed, 1); }).join();
        } else {
            w->presenter().present(view->screenDc(), &changed, 1);
        }
        // No paint happens before the event loop runs. After 20 ms of event loop there is exactly
        // one paint.
        EXPECT_EQ(counter.paints, 0) << "other thread " << otherThread;
        QTest::qWait(20);
        EXPECT_EQ(counter.paints, 1) << "other thread " << otherThread;
    }
    w->removeEventFilter(&counter);
    view->closeFromProgram();
}

// The show's own repaints put its frame on screen and nothing more; only a paint the window
// system asks for (an exposure) asks the show to draw its scene anew.
TEST_F(ShowWindowsTest, OnlyAnExposureAsksForTheSceneToBeRepainted) {
    for (const uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
        auto view = yov::MakeShowView(mode);
        yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
        if (mode == 0) {
            view->clearAndShow();
        } else {
            // Full screen is placed at 800 x 600 with a frame of the same size, so the presented
            // rectangles fall inside it.
            view->placeOverScreen(true, 800, 600);
            view->setFrameSize(800, 600);
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();
        // Clears the request left by the first exposure, so only what follows is counted.
        yov::showState().RepaintRequest = 0;
        for (int frame = 0; frame < 3; ++frame) {
            const LvRect changed{10 + 40 * frame, 10, 40, 20};
            w->presenter().present(view->screenDc(), &changed, 1);
            view->showPresented();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(yov::showState().RepaintRequest, 0) << "mode " << int{mode};
        w->repaint();
        // The windowed show asks for every page of its chain through FullRepaintMask of FlipCount.
        // The full-screen show asks with 1.
        EXPECT_EQ(yov::showState().RepaintRequest, mode == 0 ? yov::FullRepaintMask(yov::showState().FlipCount) : 1)
            << "mode " << int{mode};
        view->closeFromProgram();
    }
}

// Two strips far apart are repainted as two strips, not as everything between them.
TEST_F(ShowWindowsTest, PresentedStripsArePaintedApart) {
    auto view = shownWindowedView();
    yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
    RegionRecorder recorder;
    w->installEventFilter(&recorder);
    const LvRect strips[] = {{0, 20, 800, 30}, {0, 500, 800, 40}};
    w->presenter().present(view->screenDc(), strips, 2);
    view->showPresented();
    w->removeEventFilter(&recorder);
    // The recorded region must equal the two strips exactly. The bounding rectangle from row 20 to
    // row 540 would also cover the rows between them.
    EXPECT_EQ(recorder.painted, QRegion(0, 20, 800, 30) + QRegion(0, 500, 800, 40));
    view->closeFromProgram();
}

// Whatever shape the presented rectangles have (the bands of rows a page hands over, or
// rectangles that overlap, meet side by side or reach past the frame), the window repaints
// exactly their area within the frame.
TEST_F(ShowWindowsTest, PresentedRectanglesAreRepaintedAsTheirArea) {
    auto view = shownWindowedView();
    yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
    // The frame is as large as the presenter's snapshot, and expected areas are clipped to it.
    const QRect frame(QPoint(0, 0), w->presenter().snapshot().size());
    struct Case {
        const char* name;
        std::vector<LvRect> rects;
    };
    const Case cases[] = {
        {"bands of rows", {{10, 20, 30, 5}, {60, 20, 40, 5}, {10, 25, 90, 3}, {0, 40, 8, 8}}},
        {"overlapping", {{10, 10, 100, 50}, {50, 30, 100, 50}, {0, 0, 20, 20}}},
        {"meeting side by side", {{10, 10, 20, 10}, {30, 10, 20, 10}}},
        {"out of order", {{10, 100, 20, 10}, {10, 10, 20, 10}}},
        {"past the frame", {{-10, -10, 30, 30}, {frame.width() - 5, 50, 40, 10}, {5000, 5000, 10, 10}}},
    };
    for (const Case& c : cases) {
        RegionRecorder recorder;
        w->installEventFilter(&recorder);
        w->presenter().present(view->screenDc(), c.rects.data(), static_cast<int32_t>(c.rects.size()));
        view->showPresented();
        w->removeEventFilter(&recorder);
        QRegion expected;
        // The rectangle at 5000, 5000 lies wholly outside the frame and adds nothing. The others
        // add only their part inside the frame.
        for (const LvRect& r : c.rects) expected += QRect(r.x, r.y, r.width, r.height).intersected(frame);
        // An empty XOR means painted and expected cover the same pixels, however either is split
        // into rectangles.
        EXPECT_TRUE(recorder.painted.xored(expected).isEmpty())
            << c.name << ": painted " << recorder.painted.boundingRect().x() << ","
            << recorder.painted.boundingRect().y() << " " << recorder.painted.boundingRect().width() << "x"
            << recorder.painted.boundingRect().height() << " in " << recorder.painted.rectCount() << " rectangles";
    }
    view->closeFromProgram();
}

// A page lent under DirectDraw is painted from itself: an exposure shows what the page holds
// now, with no copy of it in between. When the loan ends the window keeps a copy of what the
// page showed, for the repaints still to come.
TEST_F(ShowWindowsTest, ALentPageIsPaintedFromItselfAndCopiedWhenTheLoanEnds) {
    auto view = yov::MakeShowView(1);
    yov::ShowWindowBase* w = yov::ShowWindowOf(view.get());
    view->placeOverScreen(true, 800, 600);
    view->setFrameSize(800, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();
    const plat::HBITMAP page = plat::CreateBitmap(800, 600, 1, 32, nullptr);
    const plat::HDC dc = plat::CreateCompatibleDC(plat::HDC{});
    plat::SelectObject(dc, page);
    auto fill = [&](plat::COLORREF colour) {
        const plat::HBRUSH brush = plat::CreateSolidBrush(colour);
        const plat::RECT all{0, 0, 800, 600};
        plat::FillRect(dc, &all, brush);
        plat::DeleteObject(brush);
    };
    // Scales the page coordinates of the 800 x 600 page into the grabbed image, whatever size the
    // window's grab has.
    auto shownAt = [&](int x, int y) {
        const QImage shown = w->grab().toImage();
        return QColor(shown.pixel(shown.width() * x / 800, shown.height() * y / 600));
    };
    fill(plat::RGB(250, 200, 0));
    const LvRect changed{0, 0, 800, 600};
    // showPage lends the DC. After that, a repaint reads the page at paint time: a new fill
    // followed by repaint shows the new colour.
    w->presenter().showPage(dc, &changed, 1);
    view->showPresented();
    EXPECT_EQ(shownAt(100, 100), QColor(250, 200, 0));
    fill(plat::RGB(0, 90, 180));
    w->repaint();
    EXPECT_EQ(shownAt(100, 100), QColor(0, 90, 180)) << "painted from the page itself";
    // A null DC with no rectangles ends the loan. The white fill after it no longer shows, since
    // paints now come from the snapshot taken at that point.
    w->presenter().showPage(plat::HDC{}, nullptr, 0);
    fill(plat::RGB(255, 255, 255));
    w->repaint();
    EXPECT_EQ(shownAt(100, 100), QColor(0, 90, 180)) << "the copy taken when the loan ended";
    EXPECT_EQ(QColor(w->presenter().snapshot().pixel(5, 5)), QColor(0, 90, 180));
    plat::DeleteDC(dc);
    plat::DeleteObject(page);
    view->closeFromProgram();
}

TEST_F(ShowWindowsTest, TextUnderDirectDrawEndsWithEscOrANewRequest) {
    yov::ShowInputState& input = yov::showInput();
    input.DisplayRequest = yov::display_request::kText;
    input.PendingText = u"Class 4 tank engine\nbuilt 1911";
    yov::showState().FlipCount = 2;
    auto view = yov::MakeShowView(1);
    auto* w = static_cast<yov::ScrFull*>(yov::ShowWindowOf(view.get()));
    view->placeOverScreen(true, 800, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    // The timer fires while DDMenus is running. The lambda's checks therefore see the text box
    // open, and its Esc ends DDMenus.
    QTimer::singleShot(50, w, [w] {
        EXPECT_EQ(w->TextBoxOpen, 1);
        EXPECT_TRUE(w->DTxt()->isVisible());
        if (const char* out = std::getenv("YOV_SHOW_TEXT_SCREENSHOT")) w->grab().save(QString::fromUtf8(out));
        QTest::keyClick(w->DTxt(), Qt::Key_Escape);
    });
    w->DDMenus();
    EXPECT_EQ(w->TextBoxOpen, 0);
    EXPECT_FALSE(w->DTxt()->isVisible());
    // With FlipCount 2, the repaint request after the text box covers every page of the chain, as
    // FullRepaintMask(2) gives.
    EXPECT_EQ(yov::showState().RepaintRequest, 7);  // every page of the chain afterwards

    input.DisplayRequest = yov::display_request::kText;
    // A new display request during the text box ends it as Esc does. The request is left in place
    // for the next frame step.
    QTimer::singleShot(50, w, [&input] { input.DisplayRequest = yov::display_request::kPopup; });  // the next one
    w->DDMenus();
    EXPECT_EQ(w->TextBoxOpen, 0);
    EXPECT_EQ(input.DisplayRequest, yov::display_request::kPopup);
    // Puts FlipCount back to 0 so later tests start from a single page.
    yov::showState().FlipCount = 0;
    view->closeFromProgram();
}

TEST(ShowRepaintMasks, EveryPageOfTheChain) {
    // Each page of the chain sets one bit: FlipCount n gives n + 1 low bits, so 0, 1 and 2 give 1,
    // 3 and 7.
    EXPECT_EQ(yov::FullRepaintMask(0), 1);
    EXPECT_EQ(yov::FullRepaintMask(1), 3);
    EXPECT_EQ(yov::FullRepaintMask(2), 7);
}

}  // namespace
