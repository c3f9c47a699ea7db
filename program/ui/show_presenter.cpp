#include "program/ui/show_presenter.h"

#include <QMetaObject>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <thread>

#include "program/core/binding/engine_binding.h"
#include "program/ui/presented_rects_log.h"
#include "program/ui/put_rects.h"
#include "program/ui/x_window_painter.h"

namespace yov {

namespace {

// The rectangles, clipped to bounds, joined to region. Rectangles in bands of rows, as a page
// of the engine hands them over (the bands top to bottom, a band's rectangles of one height,
// left to right, none meeting side by side), are taken as they stand; any others are joined one
// by one, each at the cost of the region's size so far.
void AddRects(QRegion& region, const LvRect* rects, int32_t count, const QRect& bounds) {
    QVarLengthArray<QRect, 64> clipped;
    for (int32_t i = 0; i < count; ++i) {
        const QRect r = QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height).intersected(bounds);
        if (!r.isEmpty()) clipped.push_back(r);
    }
    bool banded = true;
    for (qsizetype k = 1; k < clipped.size() && banded; ++k) {
        const QRect& a = clipped[k - 1];
        const QRect& b = clipped[k];
        banded = b.top() == a.top() ? b.height() == a.height() && b.left() > a.right() + 1 : b.top() > a.bottom();
    }
    QRegion added;
    if (banded) {
        added.setRects(clipped.data(), static_cast<int>(clipped.size()));
    } else {
        for (const QRect& r : clipped) added += r;
    }
    if (region.isEmpty()) {
        region.swap(added);
    } else {
        region += added;
    }
}

bool HasChildWidgetShown(const QWidget& window) {
    for (const QObject* child : window.children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget != nullptr && !widget->isWindow() && widget->isVisible()) return true;
    }
    return false;
}

}  // namespace

FramePresenter::FramePresenter(QWidget* target) : target_(target), guiThread_(std::this_thread::get_id()) {
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(0);
    QObject::connect(&repaintTimer_, &QTimer::timeout, [this] { repaintPending(); });
    table_.size = sizeof(LvPresenter);
    table_.context = this;
    table_.present = [](void* context, LvHandle screenDc, const LvRect* rects, int32_t count) noexcept {
        static_cast<FramePresenter*>(context)->present(plat::HDC(screenDc), rects, count);
    };
    table_.beforeDraw = [](void* context, LvHandle) noexcept { static_cast<FramePresenter*>(context)->awaitPut(); };
    view_.size = sizeof(LvPageView);
    view_.context = this;
    view_.beforeDraw = [](void* context) noexcept { static_cast<FramePresenter*>(context)->awaitPut(); };
    view_.showPage = [](void* context, LvHandle pageDc, const LvRect* rects, int32_t count) noexcept {
        static_cast<FramePresenter*>(context)->showPage(plat::HDC(pageDc), rects, count);
    };
}

FramePresenter::~FramePresenter() { uninstall(); }

bool FramePresenter::install() {
    try {
        installed_ = lv::SetPresenter(&table_) == 0;
        if (installed_) lv::SetPageSharing(&view_);
    } catch (const std::exception&) {
        installed_ = false;
    }
    return installed_;
}

void FramePresenter::uninstall() {
    if (!installed_) return;
    installed_ = false;
    try {
        lv::SetPageSharing(nullptr);
        lv::SetPresenter(nullptr);
    } catch (const std::exception&) {}
}

void FramePresenter::putWith(XWindowPainter* painter) {
    // Not while another thread waits on the painter that goes.
    std::lock_guard lock(mutex_);
    painter_ = painter;
}

void FramePresenter::awaitPut() {
    std::lock_guard lock(mutex_);
    if (painter_ != nullptr) painter_->awaitRead();
}

void FramePresenter::present(plat::HDC dc, const LvRect* rects, int32_t count) noexcept {
    plat::PixelAccess px;
    if (rects == nullptr || count <= 0 || !plat::AccessPixels(plat::GetCurrentBitmap(dc), px) ||
        px.bitsPerPixel != 32 || px.topRow == nullptr) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!screen_.isNull() && screen_.constBits() == px.topRow && screen_.width() == px.width &&
            screen_.height() == px.height) {
            // The window's own screen: painted from itself, nothing to copy.
            page_ = QImage();
            frame_ = QImage();
            screenShown_ = true;
            if (target_ != nullptr) AddRects(pending_, rects, count, screen_.rect());
        } else {
            screenShown_ = false;
            copyRects(px, rects, count);
        }
    }
    scheduleRepaint();
}

// Caller holds mutex_.
void FramePresenter::copyRects(const plat::PixelAccess& px, const LvRect* rects, int32_t count) {
    if (!page_.isNull()) {
        frame_ = page_.copy();
        page_ = QImage();
    }
    if (frame_.width() != px.width || frame_.height() != px.height) {
        frame_ = QImage(px.width, px.height, QImage::Format_RGB32);
        frame_.fill(Qt::black);
        pending_ = frame_.rect();
    }
    const QRect bounds(0, 0, px.width, px.height);
    for (int32_t i = 0; i < count; ++i) {
        const QRect r = QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height).intersected(bounds);
        if (r.isEmpty()) continue;
        // The raster's B,G,R,0 pixels are RGB32's memory order; its alpha byte is ignored.
        const size_t bytes = static_cast<size_t>(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const uint8_t* src =
                px.topRow + static_cast<std::ptrdiff_t>(y) * px.stride + static_cast<ptrdiff_t>(r.left()) * 4;
            std::memcpy(frame_.scanLine(y) + static_cast<ptrdiff_t>(r.left()) * 4, src, bytes);
        }
    }
    // Without a window the frame is only kept: nothing will take the area.
    if (target_ != nullptr) AddRects(pending_, rects, count, bounds);
}

void FramePresenter::showScreen(plat::HDC dc) {
    plat::PixelAccess px;
    const bool readable =
        plat::AccessPixels(plat::GetCurrentBitmap(dc), px) && px.bitsPerPixel == 32 && px.topRow != nullptr;
    std::lock_guard lock(mutex_);
    page_ = QImage();
    frame_ = QImage();
    screen_ = readable ? QImage(static_cast<const uchar*>(px.topRow), px.width, px.height,
                                static_cast<qsizetype>(px.stride), QImage::Format_RGB32)
                       : QImage();
    screenFd_ = readable ? px.memoryFd : -1;
    screenShown_ = !screen_.isNull();
}

PutSource FramePresenter::shown() const {
    if (!page_.isNull()) return PutSource{&page_, pageFd_, QPoint()};
    if (screenShown_) return PutSource{&screen_, screenFd_, QPoint()};
    return PutSource{&frame_, -1, QPoint()};
}

bool FramePresenter::showsScreen() const {
    std::lock_guard lock(mutex_);
    return page_.isNull() && screenShown_;
}

bool FramePresenter::screenSettled(bool wait) const {
    if (!showsScreen()) return true;
    // Only the GUI thread hands batches over: once none is pending, the blit thread does not
    // draw into the screen until this thread hands it the next.
    try {
        if (lv::CheckBlt(nullptr) == 0) return true;
        if (!wait) return false;
        lv::WaitBlt(nullptr);
    } catch (const std::exception&) {}
    return true;
}

qsizetype FramePresenter::ownFrameBytes() const {
    std::lock_guard lock(mutex_);
    return frame_.sizeInBytes();
}

void FramePresenter::showPage(plat::HDC dc, const LvRect* rects, int32_t count) noexcept {
    {
        std::lock_guard lock(mutex_);
        if (!dc) {
            // The page goes: what it shows stays in the frame, for the repaints still to come.
            if (!page_.isNull()) frame_ = page_.copy();
            page_ = QImage();
            return;
        }
        plat::PixelAccess px;
        if (rects == nullptr || count <= 0 || !plat::AccessPixels(plat::GetCurrentBitmap(dc), px) ||
            px.bitsPerPixel != 32 || px.topRow == nullptr) {
            return;
        }
        // The raster's B,G,R,0 pixels are RGB32's memory order; its alpha byte is ignored.
        if (page_.constBits() != px.topRow || page_.width() != px.width || page_.height() != px.height) {
            page_ = QImage(static_cast<const uchar*>(px.topRow), px.width, px.height, static_cast<qsizetype>(px.stride),
                           QImage::Format_RGB32);
            pageFd_ = px.memoryFd;
            frame_ = QImage();
            screenShown_ = false;
            if (target_ != nullptr) pending_ = page_.rect();
        }
        if (target_ != nullptr) AddRects(pending_, rects, count, page_.rect());
    }
    scheduleRepaint();
}

void FramePresenter::scheduleRepaint() {
    if (target_ == nullptr) return;
    if (std::this_thread::get_id() == guiThread_) {
        // Most often the frame step puts the area on screen itself right after (showPresented)
        // and the timer is stopped before it fires: no event is posted and no wake-up written
        // for a repaint that would find nothing left.
        if (!repaintTimer_.isActive()) repaintTimer_.start();
        return;
    }
    if (repaintPosted_.exchange(true)) return;
    QMetaObject::invokeMethod(
        target_,
        [this] {
            repaintPosted_ = false;
            repaintPending();
        },
        Qt::QueuedConnection);
}

QRegion FramePresenter::takePendingArea() {
    QRegion changed;
    QSize size;
    {
        std::lock_guard lock(mutex_);
        changed.swap(pending_);
        size = shown().image->size();
    }
    if (changed.isEmpty() || size.isEmpty() || target_ == nullptr) return {};
    if (size == target_->size()) return changed;
    const double sx = static_cast<double>(target_->width()) / size.width();
    const double sy = static_cast<double>(target_->height()) / size.height();
    QRegion scaled;
    for (const QRect& r : changed) {
        scaled += QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy).toAlignedRect();
    }
    return scaled;
}

void FramePresenter::repaintPending() {
    if (target_ == nullptr || std::this_thread::get_id() != guiThread_) return;
    repaintTimer_.stop();
    if (!target_->isVisible()) return;
    if (!screenSettled(false)) return;
    const QRegion area = takePendingArea();
    if (area.isEmpty()) return;
    // Put directly, each rectangle is a request of its own: a handful of larger ones. Qt's
    // repaint of the area makes its own.
    const QList<QRect> rects = JoinForPut(area);
    PresentedRectsLog* log = PresentedRectsLog::FromEnvironment();
    presenting_ = true;
    if (putDirectly(rects)) {
        if (log != nullptr) log->add(target_->size(), rects);
    } else {
        if (log != nullptr) log->add(target_->size(), area);
        target_->repaint(area);
    }
    presenting_ = false;
}

bool FramePresenter::putDirectly(std::span<const QRect> rects) {
    // Qt's paint event for a region costs the show more than the put itself (its dirty
    // regions, the event's dispatch and filters): the show's own repaints go straight out.
    if (painter_ == nullptr || !target_->updatesEnabled() || HasChildWidgetShown(*target_)) return false;
    // The ratio is the screen's: asked again only when the window is on another screen.
    if (QScreen* screen = target_->screen(); screen != ratioScreen_ || screen == nullptr) {
        ratioScreen_ = screen;
        unscaled_ = target_->devicePixelRatioF() == 1.0;
    }
    return unscaled_ && put(*painter_, rects);
}

void FramePresenter::paint(QPainter& painter, const QRect& target) {
    screenSettled(true);
    std::lock_guard lock(mutex_);
    const QImage& shown = *this->shown().image;
    if (shown.isNull()) return;
    if (shown.size() == target.size()) {
        painter.drawImage(target.topLeft(), shown);
    } else {
        painter.drawImage(target, shown);
    }
}

bool FramePresenter::put(XWindowPainter& painter, std::span<const QRect> rects) {
    screenSettled(true);
    std::lock_guard lock(mutex_);
    const PutSource source = shown();
    const QImage& shown = *source.image;
    if (shown.isNull() || target_ == nullptr) return true;
    if (shown.size() == target_->size()) return painter.put(source, rects);
    // A display mode of another size: the rectangles' bounds scaled as paint() scales the frame.
    QRect bounds;
    for (const QRect& r : rects) bounds |= r;
    bounds = bounds.intersected(target_->rect());
    if (bounds.isEmpty()) return true;
    QImage part(bounds.size(), QImage::Format_RGB32);
    QPainter scaler(&part);
    scaler.translate(-bounds.topLeft());
    scaler.drawImage(target_->rect(), shown);
    scaler.end();
    return painter.put(PutSource{&part, -1, bounds.topLeft()}, rects);
}

QImage FramePresenter::snapshot() const {
    screenSettled(true);
    std::lock_guard lock(mutex_);
    return shown().image->copy();
}

}  // namespace yov
