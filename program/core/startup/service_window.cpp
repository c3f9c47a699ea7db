/*
 * HFrm is a hidden service window with two timers. Timer1, every 60 ms, carries out the action
 * posted in DeferredAction while no show is running: restart the engine and the settings dialog,
 * close both and then restart, or shut the program down. Timer2, every 10 ms, runs pending window
 * moves, the tip countdown and the per-slot redraw countdowns, and stops itself once nothing is
 * left, provided the wake hook from WireServiceWindow can start it again. Its application-wide
 * event filter records each window as it is first shown, and Shutdown uses that list to close
 * windows, the most recently opened first. The remaining functions close slot windows, libraries
 * and the engine, and build the version line.
 */
#include "program/core/startup/service_window.h"
#include "program/core/startup/usage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/numbers.h"
#include "program/core/pictures/canvas.h"
#include "program/core/pictures/canvas_buffers.h"
#include "program/core/pictures/canvas_memdc.h"
#include "program/core/startup/engine_events.h"
#include "program/core/texts/error_report.h"
#include "program/core/windows/form_members.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/binding/engine_calls.h"
#include "program/core/startup/main_module.h"
#include "program/core/state/core_state.h"
#include "program/core/state/placement_state.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/program_error.h"
#include "program/core/startup/terminate_signal.h"
#include "program/core/state/upper_calls.h"
#include "program/core/state/show_parts.h"
#include "program/core/windows/window_dispatch.h"
#include "program/core/state/window_parts.h"
#include "program/core/windows/window_placement.h"
#include "program/core/pictures/picture_cache.h"
#include "program/core/startup/startup_part.h"

namespace yov {

namespace {

constexpr int kActionIntervalMs = 60;
constexpr int kWorkIntervalMs = 10;
constexpr uint8_t kShowRunning = 0x01;
constexpr int kLastCountedSlot = 13;  // the windows whose closing may end the program
constexpr uint8_t kPictureLibraryKind = 6;

std::vector<QPointer<QWidget>>& openedWindows() { return program().startup->openedWindows; }

// A timer handler's error stays in the handler: shown, never thrown into the event loop.
template <class Step>
void guarded(Step step) noexcept {
    try {
        step();
    } catch (...) {
        ShowHandledError();
    }
}

bool slotInUse(int slot) {
    const WindowSlot& s = programState().WindowTable[static_cast<size_t>(slot)];
    return s.inUse != 0 && s.window != nullptr;
}

// A window move still to be repeated, a tip still shown for a while, a stock window still to
// be redrawn.
bool deferredWorkLeft() {
    const ServiceState& s = serviceState();
    // Any one countdown still running keeps Timer2 going.
    if (placementState().move.countdown != 0 || s.TipCountdown != 0) return true;
    return std::any_of(s.RefreshCountdown.begin(), s.RefreshCountdown.end(), [](uint8_t n) { return n != 0; });
}

void unloadWidget(QWidget* w) {
    // The service window is never closed here; UnloadServiceWindow handles it after every other
    // window.
    if (w == nullptr || w == coreState().serviceWindow.data()) return;
    w->close();
    // A window with WA_DeleteOnClose is deleted by its own close; any other is deleted later from
    // the event loop.
    if (!w->testAttribute(Qt::WA_DeleteOnClose)) w->deleteLater();
}

// Every loaded window, the last opened first: the windows shown since HFrm loaded in reverse
// order, then any window of the table that was never shown, then any other window on screen.
void unloadEveryWindow() {
    // The list is copied in reverse, so the most recently opened window comes first.
    std::vector<QPointer<QWidget>> windows(openedWindows().rbegin(), openedWindows().rend());
    for (int slot = kWindowTableSlots - 1; slot >= 0; --slot) {
        if (QWidget* w = programState().WindowTable[static_cast<size_t>(slot)].window) windows.emplace_back(w);
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only visible top-level widgets are added; a widget already listed is skipped by the done
        // list below.
        if (w->isVisible()) windows.emplace_back(w);
    }
    openedWindows().clear();
    std::vector<QWidget*> done;
    for (const QPointer<QWidget>& w : windows) {
        // QPointer becomes null once its widget is deleted, for instance by an earlier close, so
        // deleted widgets are skipped.
        if (w.isNull() || std::find(done.begin(), done.end(), w.data()) != done.end()) continue;
        done.push_back(w.data());
        unloadWidget(w.data());
    }
    // The table is emptied after all closes, whether or not each window agreed to close.
    programState().WindowTable.fill({});
}

}  // namespace

HFrm::HFrm() {
    setObjectName(QStringLiteral("HFrm"));
    // Never put on screen, yet it still has a geometry, and Form_Load measures its frame from
    // that.
    setAttribute(Qt::WA_DontShowOnScreen);
    Timer1.setInterval(kActionIntervalMs);
    Timer2.setInterval(kWorkIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &HFrm::Timer1_Timer);
    connect(&Timer2, &QTimer::timeout, this, &HFrm::Timer2_Timer);
    // The filter watches the whole application, so it sees the Show event of every window.
    qApp->installEventFilter(this);
    Form_Load();
    // Only Timer2 starts here; Timer1 waits for PostDeferredAction or UnloadWindow.
    Timer2.start();
}

HFrm::~HFrm() {
    // qApp may already be gone when the window is destroyed after the application.
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

void HFrm::Form_Load() {
    const ProgramState& ms = programState();
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    // The frame is the outer size less the inner one. With 15 twips per pixel, an outer width of
    // 808 and an inner one of 800: widthTw = 12120, FrameWidthTw = 120 and FrameWidthPx = 8.
    const int32_t widthTw = outer.width() * ms.machine.TwipsPerPixelX;
    const int32_t heightTw = outer.height() * ms.machine.TwipsPerPixelY;
    FrameWidthTw = widthTw - ms.machine.TwipsPerPixelX * inner.width();
    FrameHeightTw = heightTw - ms.machine.TwipsPerPixelY * inner.height();
    FrameWidthPx = plat::clampToInt32(static_cast<double>(widthTw) / ms.machine.TwipsPerPixelX) - inner.width();
    FrameHeightPx = plat::clampToInt32(static_cast<double>(heightTw) / ms.machine.TwipsPerPixelY) - inner.height();
    // A temporary menu bar, used only for the height of its size hint.
    QMenuBar bar;
    FrameMenuHeightPx = FrameHeightPx + bar.sizeHint().height();
}

void HFrm::closeEvent(QCloseEvent* event) {
    // Close requests are refused until UnloadServiceWindow sets unloading_.
    if (unloading_)
        event->accept();
    else
        event->ignore();
}

bool HFrm::eventFilter(QObject* watched, QEvent* event) {
    // Each window is recorded once, at its first Show; the service window itself is left out.
    if (event->type() == QEvent::Show && watched->isWidgetType() && watched != this) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow()) {
            std::vector<QPointer<QWidget>>& opened = openedWindows();
            bool known = false;
            for (const QPointer<QWidget>& p : opened) known = known || p.data() == w;
            if (!known) opened.emplace_back(w);
        }
    }
    // Returning false lets every event go on to its target.
    return false;
}

void HFrm::Timer1_Timer() {
    ServiceState& s = serviceState();
    // While a show runs, the action waits and Timer1 keeps firing until the show ends.
    if ((programState().run.RunFlags & kShowRunning) != 0) return;
    switch (s.DeferredAction) {
    case deferred::kRestart:
        // Idle first, so that a settings dialog that posts an action while it opens keeps it.
        s.DeferredAction = deferred::kShutdown;
        // Stopped: the settings dialog starts it again if it posts an action; otherwise the
        // shutdown stays pending.
        Timer1.stop();
        guarded([] {
            InitEngine();
            // InitDLL reset the engine's colour tables; the method and table go over again.
            ApplyColorTranslation();
        });
        guarded([] { windowParts().showSettings(); });
        break;
    case deferred::kCloseAndRestart:
        // Restart is set before anything is closed, and Timer1 keeps running, so the next tick
        // carries out the restart.
        s.DeferredAction = deferred::kRestart;
        guarded([] { UnloadSlotWindow(kSettingsSlot); });
        guarded([&s] {
            s.EngineStarted = false;
            lv::CloseDLL();
        });
        // This step is not guarded: an exception here leaves the handler.
        ForgetBufferClasses();
        break;
    // Shutdown is the default: any other code, including kShutdown, ends the program.
    default: Shutdown(); break;
    }
}

void HFrm::Timer2_Timer() {
    guarded([] { TickPendingMove(); });
    ServiceState& s = serviceState();
    // The tip is hidden on the tick where its countdown falls from 1 to 0; a zero countdown is
    // left alone.
    if (s.TipCountdown != 0 && --s.TipCountdown == 0) {
        guarded([] {
            if (upperCalls().hideTip != nullptr) upperCalls().hideTip();
        });
    }
    // While a command runs, only the redraws wait; moves and the tip have already been counted.
    if (s.CommandRunning != 0) return;
    const int highest = std::min<int>(s.HighestStockSlot, kLastStockSlot);
    for (int slot = 1; slot <= highest; ++slot) {
        // A slot is redrawn on the tick its countdown reaches 0: a countdown of 3 redraws it on
        // the third tick, about 30 ms later.
        if (!slotInUse(slot) || s.RefreshCountdown[static_cast<size_t>(slot)] == 0) continue;
        if (--s.RefreshCountdown[static_cast<size_t>(slot)] != 0) continue;
        guarded([slot] { CallRfsh0(programState().WindowTable[static_cast<size_t>(slot)].window); });
    }
    // Nothing left to count: the timer rests until work is asked for again, where whoever
    // asks can wake it.
    if (upperCalls().wakeDeferredWork != nullptr && !deferredWorkLeft()) Timer2.stop();
}

void WireServiceWindow() {
    // The hook does nothing when the service window is not loaded or Timer2 is already running.
    upperCalls().wakeDeferredWork = [] {
        HFrm* w = serviceWindowIfLoaded();
        if (w != nullptr && !w->Timer2.isActive()) w->Timer2.start();
    };
}

HFrm& LoadServiceWindow() {
    QPointer<QWidget>& window = coreState().serviceWindow;
    if (window.isNull()) {
        // The program ends through its own shutdown, never because its last window closed.
        QApplication::setQuitOnLastWindowClosed(false);
        // Windows recorded for an earlier service window are forgotten before a new one starts
        // recording.
        openedWindows().clear();
        window = new HFrm();
    }
    return *static_cast<HFrm*>(window.data());
}

HFrm* serviceWindowIfLoaded() { return static_cast<HFrm*>(coreState().serviceWindow.data()); }

void UnloadServiceWindow() {
    QPointer<QWidget>& window = coreState().serviceWindow;
    if (window.isNull()) return;
    HFrm* w = static_cast<HFrm*>(window.data());
    // Cleared first, so serviceWindowIfLoaded gives null from here on and the wake hook no longer
    // starts Timer2.
    window.clear();
    w->Timer1.stop();
    w->Timer2.stop();
    // Without this flag closeEvent would refuse the close.
    w->unloading_ = true;
    w->close();
    // Its own timer handler may be running: gone once that has returned.
    w->deleteLater();
}

void PostDeferredAction(int32_t code) {
    serviceState().DeferredAction = code;
    // The action runs on Timer1's next tick, about 60 ms later, and loads the service window first
    // when needed.
    LoadServiceWindow().Timer1.start();
}

void ProcessEnd::end(int32_t exitCode) {
    // std::_Exit runs no destructors or atexit handlers and flushes no streams, so every stdio
    // stream is flushed first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void Shutdown() {
    ServiceState& s = serviceState();
    // Libraries and the engine are closed only when the engine is running; EngineStarted is
    // cleared before CloseDLL.
    if (s.EngineStarted) {
        guarded([] { CloseLibraries(); });
        guarded([&s] {
            s.EngineStarted = false;
            lv::CloseDLL();
        });
    }
    guarded([] { DeleteScratchDC(); });
    // Every other window closes before the service window; the terminate handler and both mutexes
    // follow; the exit comes last.
    unloadEveryWindow();
    UnloadServiceWindow();
    RemoveTerminateHandler();
    ProgramState& ms = programState();
    ms.instance.InstanceMutex.Close();
    ms.instance.SlotMutex.Close();
    Installed<ProcessEnd>()->end(s.ExitCode);
}

void CloseLibraries() {
    ProgramState& st = programState();
    lv::CloseCache();
    SharedArrays& a = st.Arrays;
    // Both loops stop at the first index the array lacks.
    for (int32_t i = 1; i <= st.Shared.StockFileCount && a.StockFiles.has(i); ++i) {
        StockFileEntry& f = a.StockFiles[i];
        // Only picture-library files that hold an open handle are closed, and each handle is set
        // to 0.
        if (f.Kind == kPictureLibraryKind && f.LibHandle != 0) {
            lv::CloseLib32(static_cast<LvHandle>(f.LibHandle));
            f.LibHandle = 0;
        }
    }
    for (int32_t i = 1; i <= st.Shared.StockCount && a.Stock.has(i); ++i) a.Stock[i].PictureRef = 0;
}

void ResetLibraryTables() {
    CloseLibraries();
    ProgramState& st = programState();
    SharedArrays& a = st.Arrays;
    for (int32_t i = 1; i <= st.Shared.StockCount && a.Stock.has(i); ++i) {
        StockEntry& e = a.Stock[i];
        // A chained assignment: all four picture fields become 0.
        e.PicField16 = e.Width = e.PicField20 = e.Height = 0;
    }
    for (int32_t i = 1; i <= st.Shared.StockFileCount && a.StockFiles.has(i); ++i) {
        a.StockFiles[i].LibHandle = 0;
        a.StockFiles[i].LoadState = 0;
    }
}

bool UnloadSlotWindow(int slot) {
    // A slot out of range or not in use counts as already unloaded.
    if (slot < 0 || slot >= kWindowTableSlots || !slotInUse(slot)) return true;
    WindowSlot& s = programState().WindowTable[static_cast<size_t>(slot)];
    QWidget* w = s.window;
    // A window that refuses to close keeps its slot and gives false.
    if (!w->close()) return false;
    // Closing may have passed the slot to another window, as the text windows do, so the slot is
    // cleared only if it still holds this one.
    if (programState().WindowTable[static_cast<size_t>(slot)].window == w)
        programState().WindowTable[static_cast<size_t>(slot)] = {};
    if (!w->testAttribute(Qt::WA_DeleteOnClose)) w->deleteLater();
    return true;
}

void UnloadWindow(int16_t& /*ignored*/, uint8_t slot) {
    // A nonzero force closes the text window even when RunMode is 1.
    int16_t force = -1;
    CloseTextWindow(force);
    bool others = false;
    // Other windows are any slot from 1 to 13, other than this one, that is in use.
    for (int s = 1; s <= kLastCountedSlot; ++s) others = others || (s != slot && slotInUse(s));
    // When no other counted window is open, canvas 1 is freed.
    if (!others && canvasSlot(1).inUse != 0) FreeCanvas(1);
    if (slot != 0) UnloadSlotWindow(slot);
    if (others) return;
    // An open settings dialog keeps the program running: it is brought to the front instead.
    if (slot != kSettingsSlot && SettingsDialogOpen()) {
        QWidget* settings = programState().WindowTable[kSettingsSlot].window;
        settings->raise();
        settings->activateWindow();
        return;
    }
    // No window is left: Timer1 carries out the pending DeferredAction, which is shutdown unless
    // another action was posted.
    LoadServiceWindow().Timer1.start();
}

void UnloadAllWindows(int16_t mode) {
    ProgramState& st = programState();
    // Any mode other than 2 only asks a running show to stop; mode 2 unloads the windows even
    // during a show.
    if (mode != 2 && (st.run.RunFlags & kShowRunning) != 0) {
        st.run.StopRequest = 1;
        return;
    }
    for (int slot = 1; slot < kWindowTableSlots; ++slot) {
        if (slot == kSettingsSlot) continue;
        // The text windows share one slot, which passes to another of them as one closes:
        // each is asked in turn. A window that stays open (its user kept unsaved edits) ends
        // the unloading.
        for (QWidget* last = nullptr; slotInUse(slot);) {
            QWidget* w = programState().WindowTable[static_cast<size_t>(slot)].window;
            if (w == last) break;  // never the same window twice
            if (!UnloadSlotWindow(slot)) return;
            last = w;
        }
    }
    // The settings dialog is closed only in mode 0.
    if (mode == 0 && SettingsDialogOpen()) UnloadSlotWindow(kSettingsSlot);
}

std::u16string GetVersionText() {
    const std::u16string v = GetText(u"VERX", u"", kTextStemOnly);
    std::u16string d;
    try {
        // A failure leaves the engine's part empty.
        d = engine_calls::versionText();
    } catch (const std::exception&) {
        // Without the library the line still names the program's version.
    }
    // The scene's version stands beside the program's, named as the scene's: first in the
    // line it read as the program's own.
    const std::u16string script = showParts().scriptVersionText();
    // Without a scene version the line reads "<VERX>: <program> (Dll: <engine>)"; with one, the
    // scene's version comes before the engine's.
    if (script.empty()) return v + u": " + ProgramVersion() + u" (" + u"Dll: " + d + u")";
    return v + u": " + ProgramVersion() + u"  (" + GetText(u"SCNV", u"Scene", kTextStemOnly) + u": " + script +
           u", Dll: " + d + u")";
}

}  // namespace yov
