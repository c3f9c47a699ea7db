// An Xvfb server for the tests that run yov on a real X server, one per test program, and
// the environment of a yov on it with its settings, locks and log in a home of the test's.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "yov_home.h"

namespace xvfb_test {

// One Xvfb server for the whole test program.
class XServer {
public:
    static XServer& get() {
        static XServer server({});
        return server;
    }
    // A second server without the MIT-SHM extension, as a display reached over the network or an
    // old server is: the show window cannot hand it memory to read and presents through Qt.
    static XServer& withoutSharedMemory() {
        static XServer server({"-extension", "MIT-SHM"});
        return server;
    }
    // Servers of a laptop's screen and of two monitors side by side on one X screen, as a
    // screen-saver daemon sees them. The first has a black root window: what a window uncovers
    // of it is black, as the pixels of a window that paints nothing there are.
    static XServer& screen1280x720() {
        static XServer server({"-br"}, "1280x720x24");
        return server;
    }
    static XServer& screen3840x1080() {
        static XServer server({}, "3840x1080x24");
        return server;
    }
    // The commonest monitor's screen and a larger one, both taller than the demo's landscape.
    static XServer& screen1920x1080() {
        static XServer server({}, "1920x1080x24");
        return server;
    }
    static XServer& screen2560x1440() {
        static XServer server({}, "2560x1440x24");
        return server;
    }
    // A screen for the windows' places under a window manager.
    static XServer& screen1600x1000() {
        static XServer server({}, "1600x1000x24");
        return server;
    }
    xcb_connection_t* connection() const { return connection_; }
    QString display() const { return QStringLiteral(":%1").arg(number_); }
    QString failure() const { return failure_; }

private:
    // Xvfb chooses a free display number itself and writes it to its standard output, so
    // test processes running side by side never share a server.
    explicit XServer(const QStringList& extra, const char* screen = "1280x800x24") {
        process_ = std::make_unique<QProcess>();
        process_->start(
            QStringLiteral("Xvfb"),
            QStringList{"-displayfd", "1", "-screen", "0", QString::fromLatin1(screen), "-nolisten", "tcp"} + extra);
        if (!process_->waitForStarted(5000)) {
            failure_ = "Xvfb cannot be started (package xvfb)";
            return;
        }
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < 20000 && process_->state() == QProcess::Running) {
            process_->waitForReadyRead(100);
            out += process_->readAllStandardOutput();
        }
        bool ok = false;
        const int n = out.trimmed().toInt(&ok);
        if (!ok) {
            failure_ = "Xvfb named no display: " + QString::fromLocal8Bit(process_->readAllStandardError());
            return;
        }
        const std::string name = ":" + std::to_string(n);
        xcb_connection_t* c = xcb_connect(name.c_str(), nullptr);
        if (xcb_connection_has_error(c) != 0) {
            xcb_disconnect(c);
            failure_ = QString::fromStdString("display " + name + " cannot be opened");
            return;
        }
        connection_ = c;
        number_ = n;
    }
    ~XServer() {
        if (connection_ != nullptr) xcb_disconnect(connection_);
        if (process_ && process_->state() != QProcess::NotRunning) {
            process_->terminate();
            process_->waitForFinished(5000);
        }
    }

    std::unique_ptr<QProcess> process_;
    xcb_connection_t* connection_ = nullptr;
    int number_ = 0;
    QString failure_;
};

// The environment of a yov on the test's X server (or another of the program's), with its
// settings, locks and log in home.
inline QProcessEnvironment yovEnvironment(const QTemporaryDir& home, const XServer& server = XServer::get()) {
    QProcessEnvironment env = e2e_test::homeEnvironment(home);
    env.insert("DISPLAY", server.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

// The key that types the key symbol (a keysym such as 0xff1b for Esc, 'm' for M) on the
// server's keyboard map; `fallback` when the map has none.
inline xcb_keycode_t keycodeOf(xcb_connection_t* c, xcb_keysym_t symbol, xcb_keycode_t fallback) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
    xcb_keycode_t found = fallback;
    if (map != nullptr) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int k = 0; k < count; ++k) {
            if (syms[k * map->keysyms_per_keycode] == symbol) {
                found = static_cast<xcb_keycode_t>(setup->min_keycode + k);
                break;
            }
        }
        std::free(map);
    }
    return found;
}

// A press and release of the key, sent to the window as the keyboard would, with the
// modifiers held (XCB_MOD_MASK_1 for Alt, XCB_MOD_MASK_CONTROL, XCB_MOD_MASK_SHIFT).
inline void sendKey(xcb_connection_t* c, xcb_window_t w, xcb_keycode_t key, uint16_t modifiers = 0) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (uint8_t type : {uint8_t{XCB_KEY_PRESS}, uint8_t{XCB_KEY_RELEASE}}) {
        xcb_key_press_event_t e{};
        e.response_type = type;
        e.detail = key;
        e.root = root;
        e.event = w;
        e.child = XCB_NONE;
        e.event_x = e.root_x = 10;
        e.event_y = e.root_y = 10;
        e.state = modifiers;
        e.same_screen = 1;
        xcb_send_event(c, 0, w, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&e));
    }
    xcb_flush(c);
}

// Gives the window the keyboard focus, as a window manager would when it is clicked: the
// server runs none, and a window that never had the focus is not the active one, whose
// shortcuts (a menu bar's Alt+letter) alone take keys.
inline void focusWindow(xcb_connection_t* c, xcb_window_t w) {
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    xcb_flush(c);
}

struct ShownWindow {
    xcb_window_t window = 0;
    int width = 0;
    int height = 0;
};

// The mapped top-level windows (the server runs no window manager: they are the root's
// children), popup menus among them.
inline std::vector<ShownWindow> shownWindows(xcb_connection_t* c) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<ShownWindow> shown;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree == nullptr) return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        if (g != nullptr && a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.push_back({children[i], g->width, g->height});
        std::free(g);
        std::free(a);
    }
    std::free(tree);
    return shown;
}

// The first shown top-level window of that size: the show window of a windowed show.
inline xcb_window_t windowOfSize(xcb_connection_t* c, int width, int height) {
    for (const ShownWindow& w : shownWindows(c)) {
        if (w.width == width && w.height == height) return w.window;
    }
    return 0;
}

// A window's pixels, 0x00RRGGBB, row by row; empty when it cannot be read.
inline std::vector<uint32_t> grabWindow(xcb_connection_t* c, xcb_window_t w, int width, int height) {
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, static_cast<uint16_t>(width),
                                          static_cast<uint16_t>(height), ~0u),
                            nullptr);
    std::vector<uint32_t> pixels;
    if (image == nullptr) return pixels;
    const int length = xcb_get_image_data_length(image);
    if (length >= width * height * 4) {
        const uint8_t* data = xcb_get_image_data(image);
        pixels.resize(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t{data[4 * i]} | uint32_t{data[4 * i + 1]} << 8 | uint32_t{data[4 * i + 2]} << 16;
    }
    std::free(image);
    return pixels;
}

using e2e_test::addDemoFiles;
using e2e_test::addRecentFiles;

// Starts yov with args in that environment and waits up to 20 s for its show window, a shown
// window of the given size; 0 when none came.
inline xcb_window_t startShow(QProcess& yov, const QProcessEnvironment& env, const QStringList& args,
                              xcb_connection_t* c, int width, int height) {
    yov.setProcessEnvironment(env);
    yov.start(QString(YOV_BIN_DIR) + "/yov", args);
    if (!yov.waitForStarted(5000)) return 0;
    xcb_window_t window = 0;
    QElapsedTimer waited;
    waited.start();
    while (window == 0 && waited.elapsed() < 20000 && yov.state() == QProcess::Running) {
        yov.waitForFinished(100);
        window = windowOfSize(c, width, height);
    }
    return window;
}

// `yov /w`: a windowed show.
inline xcb_window_t startWindowedShow(QProcess& yov, const QProcessEnvironment& env, xcb_connection_t* c, int width,
                                      int height) {
    return startShow(yov, env, {"/w"}, c, width, height);
}

// Presses Esc on the show window and waits up to 10 s for the program to end: whether it
// ended by itself (a program still running is killed, so the test goes on), its status and
// its standard error.
struct EndOfShow {
    bool endedByItself = false;
    bool normalExit = false;
    int exitCode = -1;
    std::string standardError;
};
inline EndOfShow endWithEscape(QProcess& yov, xcb_connection_t* c, xcb_window_t window) {
    constexpr xcb_keysym_t kEscape = 0xff1b;
    sendKey(c, window, keycodeOf(c, kEscape, 9));  // 9: where Xvfb's map has it
    EndOfShow end;
    end.endedByItself = yov.waitForFinished(10000);
    if (yov.state() != QProcess::NotRunning) {
        yov.kill();
        yov.waitForFinished();
    }
    end.normalExit = yov.exitStatus() == QProcess::NormalExit;
    end.exitCode = yov.exitCode();
    end.standardError = yov.readAllStandardError().toStdString();
    return end;
}

using e2e_test::errorLog;

// What every test of a yov on the test's X server starts with: the server reached, a home of
// the test's with yov's environment on that server, and the process, which is killed if it
// still runs when the test ends. A parameterised test adds ::testing::WithParamInterface.
class YovOnX : public ::testing::Test {
protected:
    void SetUp() override {
        XServer& x = server();
        ASSERT_NE(x.connection(), nullptr) << x.failure().toStdString();
        c = x.connection();
        ASSERT_TRUE(home.isValid());
        env = yovEnvironment(home, x);
    }
    void TearDown() override {
        if (yov.state() == QProcess::NotRunning) return;
        yov.kill();
        yov.waitForFinished();
    }
    // The server the test's yov runs on.
    virtual XServer& server() { return XServer::get(); }

    // The bundled demo first in the recent files, then `yov` with args: its show window, a
    // window of that size (0: none came within 20 s).
    xcb_window_t startDemo(const QStringList& args, int width, int height) {
        if (!addDemoFiles(env)) return 0;
        return startShow(yov, env, args, c, width, height);
    }
    std::string standardError() { return yov.readAllStandardError().toStdString(); }
    // Whether yov ends by itself within ms; one that does not is killed, so the test goes on.
    bool endsWithin(int ms) {
        const bool ended = yov.waitForFinished(ms);
        if (yov.state() != QProcess::NotRunning) {
            yov.kill();
            yov.waitForFinished();
        }
        return ended;
    }

    xcb_connection_t* c = nullptr;
    QTemporaryDir home;
    QProcessEnvironment env;
    QProcess yov;
};

}  // namespace xvfb_test
