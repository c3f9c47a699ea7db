// Where the program's windows open on a real X server under a window manager (openbox, which
// frames each window with a title bar and a border), at Qt's scale factors 1 and 2: a window
// whose stored place would put it partly off the screen (the settings dialog and a stock
// window stored at 1400, 900 on a screen of 1600 x 1000) opens whole inside the screen, frame
// and title bar counted, and new stock windows (Ctrl+W) cascade, each offset from the one
// before, smaller where the screen has no room, all of them whole. At scale 2 all three ended
// past the screen's right and bottom edges, and four Ctrl+W windows opened on one spot.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "xvfb_fixture.h"

namespace {

using xvfb_test::XServer;

constexpr qint64 kPatienceMs = 20000;
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// The windows the window manager manages (_NET_CLIENT_LIST of the root), oldest first.
std::vector<xcb_window_t> clients(xcb_connection_t* c) {
    std::vector<xcb_window_t> out;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, rootOf(c), atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
    if (r == nullptr) return out;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    out.assign(ids, ids + xcb_get_property_value_length(r) / 4);
    std::free(r);
    return out;
}

std::string titleOf(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom(c, "_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string t;
    if (r != nullptr)
        t.assign(static_cast<const char*>(xcb_get_property_value(r)),
                 static_cast<size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return t;
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool inside(int w, int h) const { return width > 0 && x >= 0 && y >= 0 && x + width <= w && y + height <= h; }
    std::string text() const {
        return std::to_string(width) + " x " + std::to_string(height) + " at " + std::to_string(x) + ", " +
               std::to_string(y);
    }
};

// What the window takes on the screen with the window manager's frame: the root's child that
// holds it.
Box frameOf(xcb_connection_t* c, xcb_window_t w) {
    const xcb_window_t root = rootOf(c);
    xcb_window_t top = w;
    for (;;) {
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (t == nullptr) return {};
        const xcb_window_t parent = t->parent;
        std::free(t);
        if (parent == root || parent == XCB_NONE) break;
        top = parent;
    }
    Box b;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
    if (g == nullptr) return b;
    b = {g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
    std::free(g);
    return b;
}

// openbox on the test's X server for the whole test program.
class WindowManager {
public:
    static WindowManager& on(const XServer& server) {
        static WindowManager wm(server);
        return wm;
    }
    QString failure() const { return failure_; }

private:
    explicit WindowManager(const XServer& server) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (program.isEmpty()) {
            failure_ = "openbox cannot be started (package openbox)";
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", server.display());
        process_ = std::make_unique<QProcess>();
        process_->setProcessEnvironment(env);
        process_->start(program, {"--sm-disable"});
        if (!process_->waitForStarted(5000)) {
            failure_ = "openbox did not start";
            return;
        }
        // It manages the screen once it has named itself on the root.
        xcb_connection_t* c = server.connection();
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                c, xcb_get_property(c, 0, rootOf(c), atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
                nullptr);
            const bool named = r != nullptr && xcb_get_property_value_length(r) == 4;
            std::free(r);
            if (named) break;
            if (waited.elapsed() > 10000) {
                failure_ = "openbox never took the screen";
                return;
            }
            process_->waitForFinished(50);
        }
    }
    ~WindowManager() {
        if (process_ && process_->state() != QProcess::NotRunning) {
            process_->terminate();
            process_->waitForFinished(5000);
        }
    }
    std::unique_ptr<QProcess> process_;
    QString failure_;
};

XServer& screen1600x1000() {
    static XServer& server = XServer::screen1600x1000();
    return server;
}

class WindowPlaces : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        XServer& x = screen1600x1000();
        ASSERT_NE(x.connection(), nullptr) << x.failure().toStdString();
        WindowManager& wm = WindowManager::on(x);
        ASSERT_TRUE(wm.failure().isEmpty()) << wm.failure().toStdString();
        c_ = x.connection();
        ASSERT_TRUE(home_.isValid());
        env_ = xvfb_test::yovEnvironment(home_, x);
        env_.insert("QT_SCALE_FACTOR", QString::number(GetParam()));
    }
    void TearDown() override {
        if (yov_.state() != QProcess::NotRunning) {
            yov_.terminate();
            if (!yov_.waitForFinished(5000)) yov_.kill();
            yov_.waitForFinished();
        }
    }
    // Places stored as a window of that slot closing there would have stored them, and the
    // demo chosen.
    void storePlaces(const std::vector<std::pair<int, Box>>& places) {
        QDir().mkpath(env_.value("YOV_CONFIG_HOME"));
        QFile f(env_.value("YOV_CONFIG_HOME") + "/registry.reg");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vantrel\\Yov]\n";
        for (const auto& [slot, b] : places) {
            const std::string s = std::to_string(slot);
            text += "\"" + s + "X\"=\"" + std::to_string(b.x) + "\"\n\"" + s + "Y\"=\"" + std::to_string(b.y) +
                    "\"\n\"" + s + "W\"=\"" + std::to_string(b.width) + "\"\n\"" + s + "H\"=\"" +
                    std::to_string(b.height) + "\"\n";
        }
        f.write(text.c_str());
        f.close();
        ASSERT_TRUE(xvfb_test::addDemoFiles(env_));
    }
    // Waits for `count` managed windows whose title contains `title`; their ids, oldest first.
    std::vector<xcb_window_t> waitForWindows(const std::string& title, size_t count) {
        QElapsedTimer waited;
        waited.start();
        std::vector<xcb_window_t> found;
        while (waited.elapsed() < kPatienceMs && yov_.state() == QProcess::Running) {
            found.clear();
            for (xcb_window_t w : clients(c_))
                if (titleOf(c_, w).find(title) != std::string::npos) found.push_back(w);
            if (found.size() >= count) return found;
            yov_.waitForFinished(50);
        }
        return found;
    }
    // The window's frame once it lies whole inside the screen, or as it lies after the wait.
    Box settledFrame(xcb_window_t w) {
        QElapsedTimer waited;
        waited.start();
        Box b = frameOf(c_, w);
        while (!b.inside(kScreenWidth, kScreenHeight) && waited.elapsed() < 5000) {
            yov_.waitForFinished(50);
            b = frameOf(c_, w);
        }
        // And stays so a moment later, after the program's repeated move.
        yov_.waitForFinished(300);
        return frameOf(c_, w);
    }
    void key(xcb_window_t w, xcb_keysym_t symbol, uint16_t modifiers) {
        xvfb_test::focusWindow(c_, w);
        xvfb_test::sendKey(c_, w, xvfb_test::keycodeOf(c_, symbol, 0), modifiers);
    }

    xcb_connection_t* c_ = nullptr;
    QTemporaryDir home_;
    QProcessEnvironment env_;
    QProcess yov_;
};

TEST_P(WindowPlaces, AStoredPlaceOffTheScreenOpensWhole) {
    const Box stored{1400, 900, 547, 378};
    storePlaces({{33, stored}, {1, Box{1400, 900, 400, 900}}});
    yov_.setProcessEnvironment(env_);
    yov_.start(QString(YOV_BIN_DIR) + "/yov", {"/c"});
    ASSERT_TRUE(yov_.waitForStarted(5000));
    const std::vector<xcb_window_t> dialog = waitForWindows("Yov", 1);
    ASSERT_EQ(dialog.size(), 1u) << yov_.readAllStandardError().toStdString();
    const Box settings = settledFrame(dialog[0]);
    EXPECT_TRUE(settings.inside(kScreenWidth, kScreenHeight)) << "the settings dialog: " << settings.text();
    key(dialog[0], 'l', XCB_MOD_MASK_CONTROL);  // Ctrl+L: the stock list
    const std::vector<xcb_window_t> stock = waitForWindows("demo.stk", 1);
    ASSERT_EQ(stock.size(), 1u) << yov_.readAllStandardError().toStdString();
    const Box list = settledFrame(stock[0]);
    EXPECT_TRUE(list.inside(kScreenWidth, kScreenHeight)) << "the stock window: " << list.text();
    EXPECT_EQ(xvfb_test::errorLog(home_), "");
}

// The first stock window at its stored place at the screen's lower right, then three new ones
// by Ctrl+W in it.
TEST_P(WindowPlaces, NewStockWindowsCascadeWhole) {
    storePlaces({{1, Box{1400, 900, 400, 900}}});
    yov_.setProcessEnvironment(env_);
    yov_.start(QString(YOV_BIN_DIR) + "/yov", {"/l"});
    ASSERT_TRUE(yov_.waitForStarted(5000));
    std::vector<xcb_window_t> windows = waitForWindows("demo.stk", 1);
    ASSERT_EQ(windows.size(), 1u) << yov_.readAllStandardError().toStdString();
    settledFrame(windows[0]);
    const xcb_window_t first = windows[0];
    for (size_t n = 2; n <= 4; ++n) {
        key(first, 'w', XCB_MOD_MASK_CONTROL);  // Ctrl+W: a new window
        windows = waitForWindows("demo.stk", n);
        ASSERT_EQ(windows.size(), n) << "Ctrl+W opened a window";
        settledFrame(windows.back());
    }
    std::vector<Box> frames;
    for (xcb_window_t w : windows) frames.push_back(settledFrame(w));
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("window " + std::to_string(i + 1) + ": " + frames[i].text());
        EXPECT_TRUE(frames[i].inside(kScreenWidth, kScreenHeight)) << "whole on the screen";
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(frames[i].x == frames[j].x && frames[i].y == frames[j].y)
                << "not on the spot of window " << j + 1 << ": " << frames[j].text();
    }
    for (size_t i = 2; i < frames.size(); ++i)
        EXPECT_GT(frames[i].y, frames[i - 1].y) << "each new one below the one before it";
    EXPECT_EQ(xvfb_test::errorLog(home_), "");
}

INSTANTIATE_TEST_SUITE_P(Xvfb, WindowPlaces, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& i) { return "Scale" + std::to_string(i.param); });

}  // namespace
