/*
 * Draws the preview inside another program's window: a black widget holding a tiled rail strip,
 * two picture boxes and an optional grey line. Timer1 and resizeEvent hand state_ and the current
 * sizes to PreviewTick and PreviewResize, and apply turns the PreviewStep they return into moves
 * and repaints. ShowPreviewWindow embeds the widget first, so it already has the host's size when
 * Form_Load starts the timer.
 */
#include "program/ui/preview_window.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <string>

#include "program/core/state/program_resources.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/service_window.h"
#include "program/core/startup/terminate_signal.h"
#include "program/core/windows/form_icons.h"
#include "program/ui/foreign_window.h"

namespace yov {

namespace {

constexpr int kFirstPreviewPicture = 4;
constexpr int kOutOfSight = -1000;
const QColor kPowerColour(128, 128, 128);

// Sizes the box to its picture, or to 0 × 0 when it has none.
void fitToPicture(QLabel& box) {
    const QPixmap p = box.pixmap();
    box.resize(p.isNull() ? QSize(0, 0) : p.size());
}

}  // namespace

PreviewWindow::PreviewWindow() : RailPic(this), Pic1(this), Pic2(this) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    // The picture boxes start at x = -1000, to the left of the window, until a step places them.
    for (QLabel* box : {&RailPic, &Pic1, &Pic2}) {
        box->setAttribute(Qt::WA_TranslucentBackground);
        box->move(kOutOfSight, 0);
    }
    Timer1.setInterval(kPreviewTickMs);
    connect(&Timer1, &QTimer::timeout, this, &PreviewWindow::Timer1_Timer);
}

void PreviewWindow::Form_Load() {
    // A picture that cannot be had leaves its box empty; the preview shows what it has.
    LoadPictureBox(&Pic1, kFirstPreviewPicture);
    LoadPictureBox(&Pic2, kFirstPreviewPicture + 1);
    fitToPicture(Pic1);
    fitToPicture(Pic2);
    Pic1.move(kOutOfSight, Pic1.y());
    Pic2.move(kOutOfSight, Pic2.y());
    programState().Shared.PictureHeight = kPreviewVehicleHeight;
    Timer1.start();
}

PreviewSizes PreviewWindow::sizes() const {
    return {width(), height(), Pic1.width(), Pic1.height(), Pic2.width(), Pic2.height()};
}

void PreviewWindow::Timer1_Timer() { apply(PreviewTick(state_, sizes())); }

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    apply(PreviewResize(state_, sizes()));
}

void PreviewWindow::apply(const PreviewStep& step) {
    // A layout step rebuilds the rail by tiling the rail picture across the window, at least 1
    // pixel wide, at the tile's own height. When the file is missing, the rail keeps its last
    // picture but still moves.
    if (step.layout) {
        QPixmap tile;
        const std::string railFile = programResourcePath(kPreviewRailFile);
        if (!railFile.empty()) tile.load(QString::fromStdString(railFile));
        if (!tile.isNull()) {
            QPixmap rail(std::max(width(), 1), tile.height());
            rail.fill(Qt::transparent);
            QPainter painter(&rail);
            painter.drawTiledPixmap(rail.rect(), tile);
            painter.end();
            RailPic.setPixmap(rail);
            fitToPicture(RailPic);
        }
        RailPic.move(0, step.railY);
        powerVisible_ = step.wireShown;
        powerY_ = step.wireY;
        update();
    }
    // The hidden field is a bitmask: 1 is Pic1 and 2 is Pic2, so 3 hides both. Placing comes after
    // hiding, so a picture that is both hidden and chosen ends up at step.x, step.y.
    if ((step.hidden & 1) != 0) Pic1.move(kOutOfSight, Pic1.y());
    if ((step.hidden & 2) != 0) Pic2.move(kOutOfSight, Pic2.y());
    if (step.picture == 1) Pic1.move(step.x, step.y);
    if (step.picture == 2) Pic2.move(step.x, step.y);
}

void PreviewWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The line is drawn over the black background, across the full width at powerY_.
    if (!powerVisible_) return;
    QPainter painter(this);
    painter.setPen(kPowerColour);
    painter.drawLine(0, powerY_, width() - 1, powerY_);
}

void ShowPreviewWindow(uintptr_t parentWindow) {
    auto* window = new PreviewWindow;
    // When the host window is missing, the process reports the error, sets exit code 1 and posts a
    // shutdown.
    if (!EmbedInForeignWindow(window, parentWindow)) {
        std::fprintf(stderr, "yov: the preview's window %llu cannot be found.\n",
                     static_cast<unsigned long long>(parentWindow));
        delete window;
        serviceState().ExitCode = 1;
        PostDeferredAction(deferred::kShutdown);
        return;
    }
    // Both the terminate handler and the watch use the window as their owner, so the program ends
    // when the host window goes away.
    InstallTerminateHandler(window);
    WatchForeignWindow(window, parentWindow);
    window->Form_Load();
}

}  // namespace yov
