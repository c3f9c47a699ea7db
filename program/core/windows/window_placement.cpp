#include "program/core/windows/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <string>

#include "platform/text.h"
#include "program/core/state/upper_calls.h"
#include "program/core/windows/context_help.h"
#include "program/core/binding/engine_calls.h"
#include "program/core/state/core_state.h"
#include "program/core/windows/form_icons.h"
#include "program/core/texts/localize.h"
#include "program/core/texts/number_text.h"
#include "program/core/texts/program_error.h"
#include "program/core/state/program_state.h"
#include "program/core/settings/settings.h"

namespace yov {

namespace {

constexpr int kSlotCodeMask = 0x7F;
constexpr uint16_t kNoHelpFile = 0x0800;
constexpr uint16_t kNoDocPage = 0x0400;
constexpr int32_t kMoveRepeatTicks = 2;

// A window's table entry goes with the window, whichever road it takes: CloseForm clears it on
// the ordinary close, but a stop hides a modal window (EndModalLoops) and its caller then
// destroys it without a close, and a window may be deleted with its parent. An entry left
// behind pointed at freed memory, which the shutdown and a deferred move then used. Only the
// pointer's value is compared here: the window is half destroyed when it says so.
void forgetWhenDestroyed(QWidget* window) {
    static const char* const kWatched = "yovTableEntryWatched";
    if (window->property(kWatched).toBool()) return;
    window->setProperty(kWatched, true);
    QObject::connect(window, &QObject::destroyed, [window] {
        for (WindowSlot& entry : programState().WindowTable) {
            if (entry.window == window) entry = {};
        }
    });
}

bool normalState(const QWidget* window) {
    return (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

// Value-name prefix and subkey of a placement: the caller's subkey with plain names, or
// the slot byte's number under the instance letter's key.
struct PlaceKey {
    std::u16string prefix;
    std::u16string subkey;
};

PlaceKey placeKey(uint8_t slotByte, std::u16string_view subkey) {
    if (!subkey.empty()) return {{}, std::u16string(subkey)};
    return {decimal(slotByte), programState().road.InstanceLetter};
}

bool outerSlot(int code) { return code >= kFirstOuterSlot && code < kFirstOuterSlot + kOuterSlots; }

QWidget* windowOfSlot(int code) {
    if (code >= 0 && code < kWindowTableSlots) {
        const WindowSlot& slot = programState().WindowTable[static_cast<size_t>(code)];
        return slot.inUse != 0 ? slot.window : nullptr;
    }
    if (outerSlot(code)) return placementState().outerWindows[static_cast<size_t>(code - kFirstOuterSlot)];
    return nullptr;
}

void place(QWidget* window, int32_t left, int32_t top, int32_t width, int32_t height) {
    window->move(left, top);
    window->resize(width, height);
}

// The frame the window manager put around the window: none until it framed it.
QMargins framedMargins(const QWidget* window) {
    if (!window->isWindow() || !window->isVisible()) return {};
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The frame counted for a window: its own once it has one, else the last one seen.
QMargins frameOf(const QWidget* window) {
    const QMargins own = framedMargins(window);
    if (!own.isNull()) {
        placementState().frame = own;
        return own;
    }
    return placementState().frame;
}

// The rectangle (a frame's place, an inner size) moved and, where it must, shrunk so that the
// window with its frame lies inside the area; a negative left or top centres it.
struct Placed {
    int32_t left, top, width, height;
};

Placed fitted(Placed r, const QMargins& frame, const QRect& area) {
    const int32_t across = frame.left() + frame.right();
    const int32_t down = frame.top() + frame.bottom();
    if (r.width < 1 || r.width + across > area.width()) r.width = std::max(area.width() - across, 1);
    if (r.height < 1 || r.height + down > area.height()) r.height = std::max(area.height() - down, 1);
    const int32_t outerWidth = r.width + across;
    const int32_t outerHeight = r.height + down;
    r.left = r.left < 0 ? area.left() + (area.width() - outerWidth) / 2
                        : std::clamp(r.left, area.left(), area.left() + area.width() - outerWidth);
    r.top = r.top < 0 ? area.top() + (area.height() - outerHeight) / 2
                      : std::clamp(r.top, area.top(), area.top() + area.height() - outerHeight);
    return r;
}

// Keeps a placed window whole on the screen once the window manager has framed it: the frame
// counted when it was placed may not be the one it got (the first window of a run has none to
// go by, and a frame is the window manager's, whatever the scale). Moves the window in once,
// then leaves its place to the user.
const QString kFrameWatchName = QStringLiteral("yovFrameWatch");

class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget* window) : QObject(window), window_(window) {
        setObjectName(kFrameWatchName);
        window->installEventFilter(this);
    }
    void placedWith(const QMargins& frame) { counted_ = frame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize: refit(); break;
        default: break;
        }
        return false;
    }

private:
    void refit() {
        const QMargins frame = framedMargins(window_);
        if (frame.isNull() || frame == counted_ || !normalState(window_)) return;
        counted_ = frame;
        placementState().frame = frame;
        const QRect outer = window_->frameGeometry();
        const Placed now{outer.left(), outer.top(), window_->width(), window_->height()};
        const Placed whole = fitted(now, frame, PlacementArea(outer.center()));
        if (whole.left == now.left && whole.top == now.top && whole.width == now.width && whole.height == now.height)
            return;
        place(window_, whole.left, whole.top, whole.width, whole.height);
        PendingMove& m = placementState().move;
        if (m.countdown != 0 && windowOfSlot(m.slot) == window_)
            m = {m.slot, whole.left, whole.top, whole.width, whole.height, m.countdown};
    }

    QWidget* window_;
    QMargins counted_;
};

void watchFrame(QWidget* window, const QMargins& counted) {
    // Found by its name: the watch is no Q_OBJECT, which a search by type would need.
    auto* watch = static_cast<FrameWatch*>(window->findChild<QObject*>(kFrameWatchName, Qt::FindDirectChildrenOnly));
    if (watch == nullptr) watch = new FrameWatch(window);
    watch->placedWith(counted);
}

int16_t toInt16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

QRect PlacementArea(QPoint near) {
    const QSize size = screenSizePx();
    QRect area(QPoint(0, 0), size);
    // The panels of the screen the place lies on (of the first screen when none holds it)
    // are kept clear.
    const QScreen* screen = QGuiApplication::screenAt(near);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect whole = screen->geometry();
        const QRect free = screen->availableGeometry();
        if (whole.contains(free)) {
            area.adjust(free.left() - whole.left(), free.top() - whole.top(), free.right() - whole.right(),
                        free.bottom() - whole.bottom());
        }
    }
    return area.isValid() ? area : QRect(QPoint(0, 0), size);
}

QSize screenSizePx() {
    const ProgramState& st = programState();
    if (st.machine.ScreenWidthPx > 0 && st.machine.ScreenHeightPx > 0)
        return {st.machine.ScreenWidthPx, st.machine.ScreenHeightPx};
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->virtualGeometry().size();
    return {1024, 768};
}

void SaveFormPos(uint8_t slotByte, QWidget* window, std::u16string_view subkey) {
    if (window == nullptr || !normalState(window)) return;
    const PlaceKey key = placeKey(slotByte, subkey);
    SaveRegNumber(key.prefix + u"X", std::max(0, window->x()), key.subkey);
    SaveRegNumber(key.prefix + u"Y", std::max(0, window->y()), key.subkey);
    if ((slotByte & kSlotKeepsSize) != 0) return;
    SaveRegNumber(key.prefix + u"W", window->width(), key.subkey);
    SaveRegNumber(key.prefix + u"H", window->height(), key.subkey);
}

void RestoreFormPos(uint8_t slotByte, QWidget* window, int32_t width, int32_t height, int32_t minWidth,
                    int32_t minHeight, std::u16string_view subkey) {
    if (window == nullptr || !normalState(window)) return;
    SetFormIcon(slotByte, window);
    const PlaceKey key = placeKey(slotByte, subkey);
    const int32_t left = GetRegNumber(key.prefix + u"X", -1, key.subkey);
    const int32_t top = GetRegNumber(key.prefix + u"Y", -1, key.subkey);
    if (width == 0) width = window->width();
    if (height == 0) height = window->height();
    if ((slotByte & kSlotKeepsSize) == 0) {
        width = GetRegNumber(key.prefix + u"W", width, key.subkey);
        height = GetRegNumber(key.prefix + u"H", height, key.subkey);
    }
    DeferFormMove(left, top, std::max(width, minWidth), std::max(height, minHeight), window, slotByte);
}

void DeferFormMove(int32_t left, int32_t top, int32_t width, int32_t height, QWidget* window, uint8_t slotByte) {
    if (window == nullptr) return;
    const QMargins frame = frameOf(window);
    const QPoint near = left >= 0 && top >= 0 ? QPoint(left + width / 2, top + height / 2) : QPoint(-1, -1);
    const Placed r = fitted({left, top, width, height}, frame, PlacementArea(near));
    place(window, r.left, r.top, r.width, r.height);
    if (window->isWindow()) watchFrame(window, frame);

    PlacementState& ps = placementState();
    const int code = slotByte & kSlotCodeMask;
    if (outerSlot(code))
        ps.outerWindows[static_cast<size_t>(code - kFirstOuterSlot)] = window;
    else if (code >= kWindowTableSlots)
        return;  // no table would find the window again
    if (ps.move.countdown == 0 || ps.move.slot == code) {
        ps.move = {code, r.left, r.top, r.width, r.height, kMoveRepeatTicks};
        wakeDeferredWork();
    }
}

void TickPendingMove() {
    PendingMove& m = placementState().move;
    if (m.countdown == 0 || --m.countdown != 0) return;
    QWidget* window = windowOfSlot(m.slot);
    if (window == nullptr) return;
    // The frame the window manager gave it meanwhile is counted now.
    const Placed r = fitted({m.left, m.top, m.width, m.height}, frameOf(window),
                            PlacementArea(QPoint(m.left + m.width / 2, m.top + m.height / 2)));
    place(window, r.left, r.top, r.width, r.height);
}

bool HasStoredPlace(uint8_t slotByte, std::u16string_view subkey) {
    const PlaceKey key = placeKey(slotByte, subkey);
    return GetRegNumber(key.prefix + u"X", -1, key.subkey) >= 0 && GetRegNumber(key.prefix + u"Y", -1, key.subkey) >= 0;
}

void CascadeForm(QWidget* window, const QWidget* previous, uint8_t slotByte, int32_t minHeight) {
    if (window == nullptr || previous == nullptr || !normalState(window)) return;
    const QRect before = previous->frameGeometry();
    const QRect area = PlacementArea(before.center());
    const QMargins frame = frameOf(previous).isNull() ? frameOf(window) : frameOf(previous);
    // The caption is the step (a style's caption height where no window manager frames the
    // windows).
    int32_t step = previous->geometry().top() - before.top();
    if (step <= 0) step = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    step = std::max(step, 8);
    const int32_t across = frame.left() + frame.right();
    const int32_t down = frame.top() + frame.bottom();
    const int32_t wide = window->width();
    const int32_t tall = window->height();
    const int32_t leastWidth = std::max({window->minimumWidth(), wide / 2, 1});
    const int32_t leastHeight = std::max({minHeight, window->minimumHeight(), tall / 2, 1});
    int32_t left = before.left() + step, top = before.top() + step;
    // Where the screen has no room for the whole window it is made smaller, down to half its
    // size; where even that does not fit, it starts again at the area's left or top.
    int32_t width = std::min(wide, area.left() + area.width() - left - across);
    if (width < leastWidth) {
        left = area.left();
        width = std::min(wide, area.width() - across);
    }
    int32_t height = std::min(tall, area.top() + area.height() - top - down);
    if (height < leastHeight) {
        top = area.top();
        height = std::min(tall, area.height() - down);
    }
    DeferFormMove(left, top, std::max(width, 1), std::max(height, 1), window, slotByte);
}

void WidenFormWithinScreen(QWidget* window, uint8_t slotByte, int32_t width) {
    if (window == nullptr || !normalState(window) || width <= window->width()) return;
    const QRect outer = window->frameGeometry();
    const QRect area = PlacementArea(outer.center());
    const QMargins frame = frameOf(window);
    width = std::min(width, area.width() - frame.left() - frame.right());
    const int32_t left = std::min(outer.left(), area.left() + area.width() - width - frame.left() - frame.right());
    DeferFormMove(std::max(left, area.left()), outer.top(), width, window->height(), window, slotByte);
}

void InitForm(uint8_t slotByte, QWidget* window) {
    LocalizeForm(window);
    RestoreFormPos(slotByte, window);
}

void OpenForm(uint8_t slotByte, QWidget* window, int32_t width, int32_t height, int32_t minWidth, int32_t minHeight,
              std::u16string_view subkey) {
    const int code = slotByte & kSlotCodeMask;
    if (code >= kWindowTableSlots) {
        throw ProgramError(error_number::kInvalidCall,
                           u"Window slot " + decimal(code) + u" is outside the window table");
    }
    ProgramState& st = programState();
    const QSize screen = screenSizePx();
    minWidth = std::min(minWidth, screen.width());
    minHeight = std::min(minHeight, screen.height());

    FormLimits& limits = st.Shared.Limits;
    if (!HelpAvailable()) limits.Flags |= kNoHelpFile;
    if (st.files.DocFile.empty()) limits.Flags |= kNoDocPage;
    limits.MinWidth = toInt16(minWidth);
    limits.MinHeight = toInt16(minHeight);
    limits.OwnerWindow = reinterpret_cast<intptr_t>(coreState().serviceWindow.data());
    engine_calls::openFrm(static_cast<int16_t>(code), window, limits);

    st.WindowTable[static_cast<size_t>(code)] = {window, -1};
    forgetWhenDestroyed(window);
    if ((slotByte & kSlotNoRestore) == 0) RestoreFormPos(slotByte, window, width, height, minWidth, minHeight, subkey);
}

void CloseForm(uint8_t slotByte, std::u16string_view subkey) {
    ProgramState& st = programState();
    const int code = slotByte & kSlotCodeMask;
    if (QWidget* window = windowOfSlot(code)) {
        window->hide();
        // The show window's stored place is its windowed one; a full-screen show keeps it.
        if (!(code == 0 && st.run.ShowMode == 1)) SaveFormPos(slotByte, window, subkey);
    }
    engine_calls::closeFrm(code);
    if (code < kWindowTableSlots) st.WindowTable[static_cast<size_t>(code)] = {};
}

}  // namespace yov
