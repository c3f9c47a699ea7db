// The floor of the show's presentation cost: a plain Qt program that presents what the show
// presented and does nothing else. It replays a log of the show's presented rectangles
// (YOV_PRESENT_LOG, program/ui/presented_rects_log.h): at each logged frame's time it has a
// window like the show's (opaque, no background; frameless and topmost over the whole
// screen, or a plain window of the log's size) repaint that frame's rectangles at once, and
// paints them from a picture drawn before the replay, as the show window paints its frame.
// tools/present_figures.py runs it beside yov and sets their costs side by side.
//
//   present_floor --rects LOG [--from MS] [--until MS] [--start-at MS] [--window] [--x-put] [--log OUT]
//
// --from, --until: the part of the log replayed, in CLOCK_MONOTONIC milliseconds (the log's
// origin and times give each frame's); all of it by default. --start-at: the CLOCK_MONOTONIC
// millisecond at which the frame at --from is presented, a second after the start by
// default; the others follow at the log's intervals. --window: a window of the log's size
// rather than the whole screen. --log: the floor's own presented rectangles, in the same
// form, so that both sides' pixels are counted the same way. --x-put: the window puts the
// picture's rectangles on X itself, from the picture's memory mapped by the server, as the
// show window does on X (program/ui/x_window_painter.h), instead of painting through Qt's
// backing store. The floor ends by itself two seconds after its last frame.
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster.h"
#include "program/ui/presented_rects_log.h"
#include "program/ui/x_window_painter.h"

namespace {

using yov::PresentedRectsLog;

constexpr int64_t kMsNs = 1'000'000;
constexpr int64_t kEndAfterMs = 2000;

struct Replay {
    std::vector<PresentedRectsLog::Frame> frames;
    int64_t startNs = 0;   // when frames[0] is presented
    int64_t firstMs = 0;   // frames[0]'s log time, CLOCK_MONOTONIC ms
    int64_t originMs = 0;  // the log's origin, CLOCK_MONOTONIC ms
};

class FloorWindow : public QWidget {
public:
    FloorWindow(Replay replay, PresentedRectsLog* ownLog, bool xPut) : replay_(std::move(replay)), ownLog_(ownLog) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        if (xPut && yov::XWindowPainter::Available()) {
            setAttribute(Qt::WA_PaintOnScreen);
            xPainter_ = std::make_unique<yov::XWindowPainter>(this);
        }
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
    }

    ~FloorWindow() override {
        xPainter_.reset();
        if (bitmap_) plat::DeleteObject(bitmap_);
    }

    // The picture every frame is copied from, drawn once for the window's size; in memory the X
    // server maps when the window puts it itself.
    void drawPicture() {
        plat::PixelAccess px;
        if (xPainter_ != nullptr && (bitmap_ = plat::CreateShareableBitmap(width(), height())) &&
            plat::AccessPixels(bitmap_, px)) {
            picture_ = QImage(px.topRow, px.width, px.height, px.stride, QImage::Format_RGB32);
            pictureFd_ = px.memoryFd;
        } else {
            picture_ = QImage(size(), QImage::Format_RGB32);
        }
        for (int y = 0; y < picture_.height(); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(picture_.scanLine(y));
            for (int x = 0; x < picture_.width(); ++x) {
                line[x] = 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
                          static_cast<uint32_t>((x + y) & 0xFF);
            }
        }
    }

    void start() { schedule(); }

protected:
    QPaintEngine* paintEngine() const override { return xPainter_ != nullptr ? nullptr : QWidget::paintEngine(); }

    void paintEvent(QPaintEvent* event) override {
        if (xPainter_ != nullptr) {
            xPainter_->put(yov::PutSource{&picture_, pictureFd_, QPoint()}, event->region());
            return;
        }
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), picture_);
    }

private:
    int64_t dueNs(size_t frame) const {
        return replay_.startNs + (replay_.originMs + replay_.frames[frame].ms - replay_.firstMs) * kMsNs;
    }

    void schedule() {
        const int64_t now = static_cast<int64_t>(yov::MonotonicNs());
        if (next_ >= replay_.frames.size()) {
            const int64_t end = (replay_.frames.empty() ? now : dueNs(replay_.frames.size() - 1)) + kEndAfterMs * kMsNs;
            QTimer::singleShot(static_cast<int>(std::max<int64_t>(0, (end - now) / kMsNs)), qApp, &QApplication::quit);
            return;
        }
        // Rounded up: a frame is never presented before its time.
        timer_.start(static_cast<int>(std::max<int64_t>(0, (dueNs(next_) - now + kMsNs - 1) / kMsNs)));
    }

    void step() {
        QRegion area;
        for (const QRect& r : replay_.frames[next_].rects) area += r;
        ++next_;
        if (!area.isEmpty()) {
            if (ownLog_ != nullptr) ownLog_->add(size(), area);
            repaint(area);
        }
        schedule();
    }

    Replay replay_;
    PresentedRectsLog* ownLog_;
    std::unique_ptr<yov::XWindowPainter> xPainter_;
    plat::HBITMAP bitmap_{};
    QImage picture_;
    int pictureFd_ = -1;
    QTimer timer_;
    size_t next_ = 0;
};

int usage() {
    std::fprintf(stderr,
                 "usage: present_floor --rects LOG [--from MS] [--until MS] [--start-at MS] [--window] [--x-put] "
                 "[--log OUT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string rectsPath;
    std::string ownPath;
    int64_t fromMs = 0;
    int64_t untilMs = INT64_MAX;
    int64_t startAtMs = -1;
    bool windowed = false;
    bool xPut = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--window" || name == "--x-put") {
            (name == "--window" ? windowed : xPut) = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        if (name == "--rects") {
            rectsPath = value;
        } else if (name == "--log") {
            ownPath = value;
        } else if (name == "--from") {
            fromMs = std::atoll(value);
        } else if (name == "--until") {
            untilMs = std::atoll(value);
        } else if (name == "--start-at") {
            startAtMs = std::atoll(value);
        } else {
            return usage();
        }
    }
    if (rectsPath.empty()) return usage();

    PresentedRectsLog::Contents log;
    std::string error;
    if (!PresentedRectsLog::Read(rectsPath, log, error)) {
        std::fprintf(stderr, "present_floor: %s\n", error.c_str());
        return 1;
    }
    Replay replay;
    replay.originMs = static_cast<int64_t>(log.originNs / static_cast<uint64_t>(kMsNs));
    for (PresentedRectsLog::Frame& frame : log.frames) {
        const int64_t at = replay.originMs + frame.ms;
        if (at >= fromMs && at <= untilMs) replay.frames.push_back(std::move(frame));
    }
    if (replay.frames.empty()) {
        std::fprintf(stderr, "present_floor: %s has no frames in the part asked for\n", rectsPath.c_str());
        return 1;
    }
    replay.firstMs = replay.originMs + replay.frames.front().ms;
    const int64_t now = static_cast<int64_t>(yov::MonotonicNs());
    replay.startNs = startAtMs >= 0 ? startAtMs * kMsNs : now + 1000 * kMsNs;

    std::unique_ptr<PresentedRectsLog> ownLog;
    if (!ownPath.empty()) {
        ownLog = std::make_unique<PresentedRectsLog>(ownPath);
        if (!ownLog->isOpen()) {
            std::fprintf(stderr, "present_floor: cannot write %s\n", ownPath.c_str());
            return 1;
        }
    }
    const QSize logged = replay.frames.front().window;
    FloorWindow window(std::move(replay), ownLog.get(), xPut);
    if (windowed) {
        window.resize(logged);
    } else {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setGeometry(QGuiApplication::primaryScreen()->virtualGeometry());
    }
    window.drawPicture();
    window.show();
    window.start();
    const int status = QApplication::exec();
    ownLog.reset();
    return status;
}
