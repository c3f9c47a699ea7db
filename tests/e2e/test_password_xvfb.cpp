// The screen-saver password as a user meets it, on a real X server: `yov /a` sets it and
// switches its question on (its check box, on for a first password); the screen-saver show
// `yov /s` then asks for it at a key. A wrong password is told in a box that belongs to the
// question and stands above it, while the show stays drawn behind both; the box answered,
// the show goes on, and the right password at the next key ends it.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "xvfb_fixture.h"

namespace {

constexpr qint64 kPatienceMs = 20000;
constexpr int kScreenWidth = 1280;  // of the test's X server
constexpr int kScreenHeight = 800;
constexpr xcb_keysym_t kTab = 0xff09;
constexpr xcb_keysym_t kReturn = 0xff0d;

std::vector<xcb_window_t> windowIds(xcb_connection_t* c) {
    std::vector<xcb_window_t> ids;
    for (const xvfb_test::ShownWindow& w : xvfb_test::shownWindows(c)) ids.push_back(w.window);
    return ids;
}

// Waits for a shown top-level window that is not among `known` (its id, 0 when none came).
xcb_window_t waitForNewWindow(xcb_connection_t* c, QProcess& yov, const std::vector<xcb_window_t>& known) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kPatienceMs && yov.state() == QProcess::Running) {
        for (xcb_window_t w : windowIds(c))
            if (std::find(known.begin(), known.end(), w) == known.end()) return w;
        yov.waitForFinished(50);
    }
    return 0;
}

bool waitUntilGone(xcb_connection_t* c, QProcess& yov, xcb_window_t w) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kPatienceMs && yov.state() == QProcess::Running) {
        const std::vector<xcb_window_t> ids = windowIds(c);
        if (std::find(ids.begin(), ids.end(), w) == ids.end()) return true;
        yov.waitForFinished(50);
    }
    return false;
}

void typeText(xcb_connection_t* c, xcb_window_t w, const char* text) {
    for (const char* ch = text; *ch != '\0'; ++ch)
        xvfb_test::sendKey(c, w, xvfb_test::keycodeOf(c, static_cast<xcb_keysym_t>(*ch), 0));
}

void pressKey(xcb_connection_t* c, xcb_window_t w, xcb_keysym_t key) {
    xvfb_test::sendKey(c, w, xvfb_test::keycodeOf(c, key, 0));
}

// The window a window says it belongs to (WM_TRANSIENT_FOR), 0 for none.
xcb_window_t transientFor(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t owner = 0;
    if (p != nullptr && xcb_get_property_value_length(p) >= 4)
        owner = *static_cast<xcb_window_t*>(xcb_get_property_value(p));
    std::free(p);
    return owner;
}

// Where a window stands among the shown top-level windows, bottom first; -1 when not shown.
int stackPlace(xcb_connection_t* c, xcb_window_t w) {
    const std::vector<xcb_window_t> ids = windowIds(c);
    const auto at = std::find(ids.begin(), ids.end(), w);
    return at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
}

// The share of pixels that are not black in the top left 200 x 200 of the screen, which the
// question and its box leave to the show.
double showDrawn(xcb_connection_t* c, xcb_window_t show) {
    const std::vector<uint32_t> px = xvfb_test::grabWindow(c, show, 200, 200);
    if (px.empty()) return 0;
    return static_cast<double>(std::count_if(px.begin(), px.end(), [](uint32_t p) { return p != 0; })) /
           static_cast<double>(px.size());
}

std::string settingsText(const QTemporaryDir& home) {
    QFile f(home.filePath("config/registry.reg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

class ScreenSaverPassword : public xvfb_test::YovOnX {
protected:
    // `yov /a` in setter: its dialog, focused, or 0 when none came.
    xcb_window_t startSetPassword(QProcess& setter) {
        setter.setProcessEnvironment(env);
        const std::vector<xcb_window_t> before = windowIds(c);
        setter.start(QString(YOV_BIN_DIR) + "/yov", {"/a"});
        if (!setter.waitForStarted(5000)) return 0;
        const xcb_window_t dialog = waitForNewWindow(c, setter, before);
        if (dialog == 0) return 0;
        xvfb_test::focusWindow(c, dialog);
        setter.waitForFinished(300);
        return dialog;
    }
};

TEST_F(ScreenSaverPassword, AWrongOneIsToldAboveTheQuestionAndTheRightOneEndsTheShow) {
    ASSERT_TRUE(xvfb_test::addDemoFiles(env));

    // yov /a: the password twice, and Enter; the check box is left as it comes.
    {
        QProcess setter;
        const xcb_window_t dialog = startSetPassword(setter);
        ASSERT_NE(dialog, 0u) << setter.readAllStandardError().toStdString();
        typeText(c, dialog, "rail");
        pressKey(c, dialog, kTab);
        typeText(c, dialog, "rail");
        pressKey(c, dialog, kReturn);
        EXPECT_TRUE(setter.waitForFinished(10000));
        const std::string settings = settingsText(home);
        EXPECT_NE(settings.find("\"Pw\"=\"rail\""), std::string::npos) << settings;
        EXPECT_NE(settings.find("\"ScreenSaveUsePassword\"=\"1\""), std::string::npos) << settings;
    }

    const xcb_window_t show = xvfb_test::startShow(yov, env, {"/s"}, c, kScreenWidth, kScreenHeight);
    ASSERT_NE(show, 0u) << yov.readAllStandardError().toStdString();
    QElapsedTimer waited;
    waited.start();
    while (showDrawn(c, show) < 0.9 && waited.elapsed() < kPatienceMs && yov.state() == QProcess::Running)
        yov.waitForFinished(50);
    ASSERT_GE(showDrawn(c, show), 0.9) << "the show draws";

    // A key asks for the password; a wrong one is told.
    const std::vector<xcb_window_t> withShow = windowIds(c);
    typeText(c, show, "a");
    const xcb_window_t question = waitForNewWindow(c, yov, withShow);
    ASSERT_NE(question, 0u) << yov.readAllStandardError().toStdString();
    yov.waitForFinished(300);
    typeText(c, question, "tram");
    pressKey(c, question, kReturn);
    std::vector<xcb_window_t> withQuestion = withShow;
    withQuestion.push_back(question);
    const xcb_window_t box = waitForNewWindow(c, yov, withQuestion);
    ASSERT_NE(box, 0u) << "the wrong password is told";
    yov.waitForFinished(500);
    EXPECT_EQ(transientFor(c, box), question) << "the box belongs to the question";
    EXPECT_GT(stackPlace(c, question), stackPlace(c, show)) << "the question stands above the show";
    EXPECT_GT(stackPlace(c, box), stackPlace(c, question)) << "the box stands above the question";
    EXPECT_GE(showDrawn(c, show), 0.9) << "the show stays drawn behind them";
    EXPECT_EQ(yov.state(), QProcess::Running);

    // The box answered, the question goes and the show runs on.
    pressKey(c, box, kReturn);
    EXPECT_TRUE(waitUntilGone(c, yov, box));
    EXPECT_TRUE(waitUntilGone(c, yov, question));
    EXPECT_EQ(yov.state(), QProcess::Running) << "a wrong password leaves the show running";
    yov.waitForFinished(300);

    // The next key asks again; the right password ends the show.
    typeText(c, show, "a");
    const xcb_window_t again = waitForNewWindow(c, yov, withShow);
    ASSERT_NE(again, 0u) << yov.readAllStandardError().toStdString();
    yov.waitForFinished(300);
    typeText(c, again, "rail");
    pressKey(c, again, kReturn);
    EXPECT_TRUE(endsWithin(10000)) << "the right password ends the show";
    EXPECT_EQ(yov.exitCode(), 0) << yov.readAllStandardError().toStdString();
    EXPECT_EQ(xvfb_test::errorLog(home), "");
}

// The window system's close of the show window (a window manager's Alt+F4 or close button sends
// WM_DELETE_WINDOW) is one more way of ending a screen-saver show: it asks for the password as
// a key does, and the show goes on until the right one is typed. It ended the show unasked.
void sendCloseRequest(xcb_connection_t* c, xcb_window_t w) {
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    };
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = atom("WM_PROTOCOLS");
    e.data.data32[0] = atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

void writeSettings(const QTemporaryDir& home, const std::string& values) {
    ASSERT_TRUE(e2e_test::writeSettings(home, YOV_DEMO_DATA "/demo.ttt", YOV_DEMO_DATA "/demo.stk", values));
}

TEST_F(ScreenSaverPassword, ACloseRequestAsksForItAndTheShowGoesOn) {
    writeSettings(home, "\"ScreenSaveUsePassword\"=\"1\"\n\"Pw\"=\"rail\"\n");
    const xcb_window_t show = xvfb_test::startShow(yov, env, {"/s"}, c, kScreenWidth, kScreenHeight);
    ASSERT_NE(show, 0u) << yov.readAllStandardError().toStdString();
    yov.waitForFinished(1500);
    const std::vector<xcb_window_t> withShow = windowIds(c);

    for (const char* answer : {"", "rail"}) {
        SCOPED_TRACE(*answer == '\0' ? "cancelled" : "the right password");
        sendCloseRequest(c, show);
        const xcb_window_t question = waitForNewWindow(c, yov, withShow);
        ASSERT_NE(question, 0u) << "the close asks for the password; stderr: "
                                << yov.readAllStandardError().toStdString();
        yov.waitForFinished(300);
        if (*answer == '\0') {
            pressKey(c, question, 0xff1b);  // Esc: Cancel
            EXPECT_TRUE(waitUntilGone(c, yov, question));
            yov.waitForFinished(300);
            EXPECT_EQ(yov.state(), QProcess::Running) << "the show goes on";
        } else {
            typeText(c, question, answer);
            pressKey(c, question, kReturn);
        }
    }
    EXPECT_TRUE(endsWithin(10000)) << "the right password ends the show";
    EXPECT_EQ(yov.exitCode(), 0) << yov.readAllStandardError().toStdString();
}

// `yov /a` with a password stored and its question off: the user ticks the box and presses
// Enter, typing no password. The question is on and the password kept; it was erased.
TEST_F(ScreenSaverPassword, TickingTheQuestionKeepsTheStoredPassword) {
    writeSettings(home, "\"ScreenSaveUsePassword\"=\"0\"\n\"Pw\"=\"rail\"\n");
    QProcess setter;
    const xcb_window_t dialog = startSetPassword(setter);
    ASSERT_NE(dialog, 0u) << setter.readAllStandardError().toStdString();
    pressKey(c, dialog, kTab);  // to the second box
    pressKey(c, dialog, kTab);  // to the check box
    pressKey(c, dialog, ' ');
    pressKey(c, dialog, kReturn);
    EXPECT_TRUE(setter.waitForFinished(10000));
    const std::string settings = settingsText(home);
    EXPECT_NE(settings.find("\"Pw\"=\"rail\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"ScreenSaveUsePassword\"=\"1\""), std::string::npos) << settings;
}

}  // namespace
