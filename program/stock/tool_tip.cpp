/*
 * Places, shows and hides the one tool-tip window that all stock windows share. ShowTip trims the
 * text, returns early when that text is already up, sizes the tip within the screen and lets
 * TipPlacement choose a spot below, above, left or right of the owning window. It then records the
 * text in the shared stock state and starts a countdown in timer ticks. HideTip clears that record
 * and the countdown, so the same text can be shown again.
 */
#include "program/stock/tool_tip.h"

#include <QString>
#include <QWidget>

#include <algorithm>

#include "program/core/texts/qt_text.h"
#include "program/core/windows/window_placement.h"
#include "program/core/startup/service_window.h"
#include "program/core/windows/tip_frm.h"
#include "program/stock/stock_windows_state.h"

namespace yov {

namespace {
// The tip's text is laid out within the screen size less this margin.
constexpr int kScreenMargin = 10;
// The space kept between the tip and the window, and between the tip and the screen's edges.
constexpr int kGap = 5;
}  // namespace

// The tip first goes below the window at pointX - kGap and is pulled back from the right edge.
// Example on a 1024x768 screen with a 200x50 tip: pointX 900 gives left 895, and 895 + 200 > 1019,
// so left becomes 819. If the window's top is 700 and its height 50, top is 755 and 805 > 763, so
// the tip moves above the window: top = 700 - 50 - 5 = 645. If none of the three other spots fits,
// the tip keeps its place below the window.
QRect TipPlacement(QSize tip, int32_t pointX, const QRect& window, QSize screen) {
    const int w = tip.width();
    const int h = tip.height();
    int left = pointX - kGap;
    int top = window.top() + window.height() + kGap;
    if (left + w > screen.width() - kGap) left = screen.width() - w - kGap;
    if (top + h > screen.height() - kGap) {
        if (h + 2 * kGap < window.top()) {
            top = window.top() - h - kGap;  // above the window
        } else if (w + 2 * kGap < window.left()) {
            left = window.left() - w - kGap;  // left of it
            top = screen.height() - h;
        } else if (window.left() + window.width() + w + 2 * kGap <= screen.width()) {
            left = window.left() + window.width() + kGap;  // right of it
            top = screen.height() - h;
        }
    }
    return {left, top, w, h};
}

void ShowTip(std::u16string& text, QWidget* window, int32_t x, int32_t y, int32_t displayMs) {
    // No tip while a command runs, and none for an empty text.
    if (text.empty() || serviceState().CommandRunning != 0) return;
    // Only one trailing CRLF is dropped. The parameter is a reference, so the caller's string
    // changes too, and the stripped text is what gets compared and stored.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
    StockWindowsState& sw = stockWindows();
    // The same text already showing is left alone, so repeated hover notices do not move or redraw
    // the tip.
    if (sw.TipShown != 0 && sw.TipText == text) return;
    TipFrm* tip = tipForm();
    QString shown = toQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QSize screen = screenSizePx();
    // setTipText returns the size the tip needs for the text within the given limit. TipPlacement
    // uses that size.
    const QSize size = tip->setTipText(shown, QSize(screen.width() - kScreenMargin, screen.height() - kScreenMargin));
    QPoint point(x, y);
    QRect frame;
    // Without a window the point is used as given and the frame stays an empty rectangle.
    if (window != nullptr) {
        point = window->mapToGlobal(point);
        // The window's rectangle on the screen: a child's frame geometry is in its parent's
        // co-ordinates, which put the status bar's tip under the pointer and hid it at once.
        frame = window->isWindow() ? window->frameGeometry() : QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    }
    tip->setGeometry(TipPlacement(size, point.x(), frame, screen));
    tip->show();
    tip->raise();
    sw.TipShown = 1;
    sw.TipText = text;
    // The countdown is counted in ticks of the service window's Timer2, or in 10 ms ticks while
    // that window is not loaded. Example: 3000 ms at a 100 ms interval gives 30 ticks. std::max
    // guards against a zero interval.
    if (displayMs > 0) {
        const int interval = serviceWindowIfLoaded() != nullptr ? serviceWindowIfLoaded()->Timer2.interval() : 10;
        SetTipCountdown(displayMs / std::max(interval, 1));
    }
}

void HideTip() {
    StockWindowsState& sw = stockWindows();
    // Hiding a tip that is not shown does nothing, and the countdown is then left as it is.
    if (sw.TipShown == 0) return;
    tipForm()->hide();
    sw.TipShown = 0;
    sw.TipText.clear();
    SetTipCountdown(0);
}

}  // namespace yov
