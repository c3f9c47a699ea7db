// The hand-over of batches to the blit thread under the multimedia timer, and the exports
// around it: BatchBlt, CheckBlt, WaitBlt, StartMMTimer, StopMMTimer, SetPresenter.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/display/blit.h"
#include "lumvatek/shared.h"
#include "platform/auto_reset_event.h"
#include "platform/mmtimer.h"
#include "platform/perf_counter.h"
#include "platform/priority.h"
#include "platform/thread_name.h"

namespace lvk {
namespace {

constexpr int32_t kErrPeriodBelowMinimum = -11301;
constexpr int32_t kErrPeriodAboveMaximum = -11302;
constexpr int32_t kErrBeginPeriod = -11303;
constexpr int32_t kErrTimerStart = -11304;
constexpr int32_t kErrPresenterTable = -11305;

// How long a stop waits for the blit thread to end.
constexpr uint32_t kStopWaitMs = 100;

// The batch handed over. The records address is the pending flag: count, default DC and the
// tick it is due at are stored before it is published and read after it is seen.
struct HandOver {
    std::atomic<const BlitOp*> records{nullptr};
    std::atomic<int32_t> count{0};
    std::atomic<uint32_t> defaultDc{0};
    std::atomic<int64_t> dueTick{0};
    std::atomic<SharedState*> tickRecord{nullptr};
};
HandOver g_hand;

// One start of the timer and the blit thread, with the run's ticks. The thread holds its own
// reference, so whatever of an earlier run is still ending works on its own.
struct BlitRun {
    std::shared_ptr<plat::TickSource> ticks;
    // The ticks accounted for: the last batch was retired or drawn at once with this many
    // due. Those after it, with nothing pending, are the ticks BatchBlt reports missed.
    std::atomic<int64_t> accounted{0};
    // The ticks due when the stamp was last taken: CheckBlt and WaitBlt give each tick's
    // stamp once.
    std::atomic<int64_t> stampTaken{0};
    plat::AutoResetEvent started;
    plat::AutoResetEvent ended;
    int priorityError = 0;  // written before started is set
};

// Drawing and presenting a batch, on whichever thread: one batch at a time.
std::mutex g_drawMutex;
LvPresenter g_presenter{};
std::vector<LvRect> g_changed;

// The current run, for the main thread's waits; the ending blit thread forgets it.
std::mutex g_runMutex;
std::shared_ptr<BlitRun> g_run;

std::atomic<int> g_threadsAlive{0};

// Main thread only.
uint32_t g_periodBegun = 0;
std::thread g_thread;
std::shared_ptr<BlitRun> g_threadRun;

std::shared_ptr<BlitRun> CurrentRun() {
    std::lock_guard lock(g_runMutex);
    return g_run;
}

void NoteTick() {
    if (SharedState* shared = g_hand.tickRecord.load(std::memory_order_acquire)) {
        shared->LastTickMs.store(static_cast<int32_t>(plat::TimeGetTime()), std::memory_order_relaxed);
    }
}

// Caller holds g_drawMutex.
void DrawAndPresent(int32_t count, const BlitOp* records, plat::HDC defaultDc) {
    const bool presenting = g_presenter.present != nullptr;
    if (g_presenter.beforeDraw != nullptr) g_presenter.beforeDraw(g_presenter.context, defaultDc.id);
    g_changed.clear();
    ExecuteBlits(count, records, defaultDc, presenting ? &g_changed : nullptr);
    if (presenting && !g_changed.empty()) {
        g_presenter.present(g_presenter.context, defaultDc.id, g_changed.data(),
                            static_cast<int32_t>(g_changed.size()));
    }
}

// Draws the pending batch once its tick is due, and retires it. Caller holds g_drawMutex.
// A batch drawn by another thread meanwhile, or not yet due (an alarm left from an earlier
// batch), is left alone.
void RetireDueBatch(BlitRun& run) {
    const BlitOp* records = g_hand.records.load(std::memory_order_acquire);
    if (records == nullptr || run.ticks->TicksDue() < g_hand.dueTick.load(std::memory_order_relaxed)) {
        return;
    }
    DrawAndPresent(g_hand.count.load(std::memory_order_relaxed), records,
                   plat::HDC(g_hand.defaultDc.load(std::memory_order_relaxed)));
    // The ticks that came while the batch was pending are not missed ones.
    run.accounted.store(run.ticks->TicksDue(), std::memory_order_relaxed);
    NoteTick();
    g_hand.records.store(nullptr, std::memory_order_release);
}

// The blit thread draws a batch only when its tick comes while the main thread is busy
// elsewhere: a main thread that waits for the batch draws it itself at its tick and takes the
// alarm back, so that this thread sleeps on.
void BlitThreadMain(std::shared_ptr<BlitRun> run) {
    plat::SetCurrentThreadName("blit");
    if (!plat::SetCurrentThreadPriority(plat::kThreadPriorityTimeCritical)) {
        run->priorityError = errno != 0 ? errno : EPERM;
    }
    run->started.Set();
    while (run->ticks->AlarmWait()) {
        std::lock_guard lock(g_drawMutex);
        RetireDueBatch(*run);
    }
    {
        std::lock_guard lock(g_runMutex);
        if (g_run == run) {
            g_run.reset();
        }
    }
    g_threadsAlive.fetch_sub(1, std::memory_order_acq_rel);
    run->ended.Set();
}

// Waits until no batch is pending. The calling thread would wait for the pending batch
// anyway, so it sleeps until the batch's tick and draws it itself: one thread wakes for the
// tick, not a timer, a blit thread and this one in turn. False when no run is there to tick.
bool RetirePending(const std::shared_ptr<BlitRun>& run) {
    while (g_hand.records.load(std::memory_order_acquire) != nullptr) {
        if (!run) {
            return false;
        }
        const int64_t due = g_hand.dueTick.load(std::memory_order_relaxed);
        if (run->ticks->TicksDue() < due) {
            run->ticks->ClearAlarm();
            if (!run->ticks->WaitForTick(due)) {
                return false;
            }
        }
        std::lock_guard lock(g_drawMutex);
        RetireDueBatch(*run);
    }
    return true;
}

void TakeStamp(BlitRun* run, int32_t* stampOut) {
    if (stampOut == nullptr) {
        return;
    }
    *stampOut = 0;
    if (run == nullptr) {
        return;
    }
    const int64_t due = run->ticks->TicksDue();
    if (due > run->stampTaken.exchange(due, std::memory_order_relaxed)) {
        *stampOut = static_cast<int32_t>(run->ticks->TickStamp(due) & 0x7FFFFFFF);
    }
}

int32_t StopTimerAndThread() {
    if (g_periodBegun != 0) {
        plat::TimeEndPeriod(g_periodBegun);
        g_periodBegun = 0;
    }
    std::shared_ptr<BlitRun> current;
    {
        std::lock_guard lock(g_runMutex);
        current = std::move(g_run);
    }
    const std::shared_ptr<BlitRun> run = std::move(g_threadRun);
    if (current) {
        current->ticks->Cancel();
    }
    if (run) {
        run->ticks->Cancel();
    }
    if (!g_thread.joinable()) {
        return current ? 1 : 0;
    }
    if (run->ended.Wait(kStopWaitMs)) {
        g_thread.join();
    } else {
        // Still busy (a presenter that does not return): it ends on its own, with its run.
        g_thread.detach();
    }
    return 1;
}

// Stops the workers when the library goes away without CloseDLL.
struct StopAtUnload {
    ~StopAtUnload() { StopTimerAndThread(); }
} g_stopAtUnload;

}  // namespace

bool PresentRects(plat::HDC dc, const LvRect* rects, int32_t count) {
    std::lock_guard lock(g_drawMutex);
    if (g_presenter.present == nullptr) {
        return false;
    }
    if (count > 0) {
        g_presenter.present(g_presenter.context, dc.id, rects, count);
    }
    return true;
}

void SetTickRecord(SharedState* shared) { g_hand.tickRecord.store(shared, std::memory_order_release); }

void StopBlitWorkers() {
    StopTimerAndThread();
    std::lock_guard lock(g_drawMutex);
    g_hand.records.store(nullptr, std::memory_order_release);
}

int BlitThreadsAlive() { return g_threadsAlive.load(std::memory_order_acquire); }
bool BlitTimerRunning() { return g_periodBegun != 0; }

}  // namespace lvk

using lvk::g_hand;

LvResult BatchBlt(int32_t count, const BlitOp* records, LvHandle defaultDc) noexcept {
    const std::shared_ptr<lvk::BlitRun> run = lvk::CurrentRun();
    // A batch handed over before the pending one was waited for waits for it here.
    lvk::RetirePending(run);
    const int64_t due = run ? run->ticks->TicksDue() : 0;
    const int64_t missed = run ? due - run->accounted.load(std::memory_order_relaxed) : 0;
    if (missed > 0) {
        std::lock_guard lock(lvk::g_drawMutex);
        lvk::DrawAndPresent(count, records, plat::HDC(defaultDc));
        run->accounted.store(due, std::memory_order_relaxed);
        lvk::NoteTick();
        return static_cast<LvResult>(std::min<int64_t>(missed, INT32_MAX));
    }
    g_hand.count.store(count, std::memory_order_relaxed);
    g_hand.defaultDc.store(defaultDc, std::memory_order_relaxed);
    g_hand.dueTick.store(due + 1, std::memory_order_relaxed);
    g_hand.records.store(records, std::memory_order_release);
    if (run && records != nullptr) {
        run->ticks->SetAlarm(due + 1);
    }
    return 0;
}

LvResult CheckBlt(int32_t* stampOut) noexcept {
    if (g_hand.records.load(std::memory_order_acquire) != nullptr) {
        return 1;
    }
    lvk::TakeStamp(lvk::CurrentRun().get(), stampOut);
    return 0;
}

LvResult WaitBlt(int32_t* stampOut) noexcept {
    const std::shared_ptr<lvk::BlitRun> run = lvk::CurrentRun();
    if (!run || !lvk::RetirePending(run)) {
        return 1;
    }
    lvk::TakeStamp(run.get(), stampOut);
    return 0;
}

LvResult StartMMTimer(int32_t periodMs) noexcept {
    using namespace lvk;
    // A second start replaces the first rather than leaving a timer no stop can reach.
    StopTimerAndThread();
    const plat::TimerCaps caps = plat::TimeGetDevCaps();
    if (periodMs < 0 || static_cast<uint32_t>(periodMs) < caps.periodMin) {
        return kErrPeriodBelowMinimum;
    }
    const uint32_t period = static_cast<uint32_t>(periodMs);
    if (period > caps.periodMax) {
        return kErrPeriodAboveMaximum;
    }
    if (plat::TimeBeginPeriod(period) != plat::kTimerNoError) {
        return kErrBeginPeriod;
    }
    std::shared_ptr<BlitRun> run;
    try {
        run = std::make_shared<BlitRun>();
        run->ticks = plat::MakeTickSource(period);
    } catch (const std::bad_alloc&) {
        run.reset();
    }
    if (!run || !run->ticks || !run->ticks->Usable()) {
        plat::TimeEndPeriod(period);
        return kErrTimerStart;
    }
    g_periodBegun = period;
    {
        std::lock_guard lock(g_runMutex);
        g_run = run;
    }
    // A batch left pending by the run before is due at this run's first tick.
    if (g_hand.records.load(std::memory_order_acquire) != nullptr) {
        g_hand.dueTick.store(1, std::memory_order_relaxed);
        run->ticks->SetAlarm(1);
    }
    g_threadsAlive.fetch_add(1, std::memory_order_acq_rel);
    try {
        g_thread = std::thread(BlitThreadMain, run);
    } catch (const std::system_error& e) {
        // Without a blit thread the main thread still draws each batch at its tick when it
        // waits for it, and BatchBlt draws at once after missed ticks.
        g_threadsAlive.fetch_sub(1, std::memory_order_acq_rel);
        return e.code().value() > 0 ? e.code().value() : EAGAIN;
    }
    g_threadRun = run;
    run->started.Wait();
    return run->priorityError;
}

LvResult StopMMTimer() noexcept { return lvk::StopTimerAndThread(); }

LvResult SetPresenter(const LvPresenter* presenter) noexcept {
    if (presenter != nullptr && (presenter->size < sizeof(LvPresenter) || presenter->present == nullptr)) {
        return lvk::kErrPresenterTable;
    }
    std::lock_guard lock(lvk::g_drawMutex);
    lvk::g_presenter = presenter != nullptr ? *presenter : LvPresenter{};
    try {
        lvk::g_changed.reserve(256);
    } catch (const std::bad_alloc&) {
        // Grown when drawn instead.
    }
    return 0;
}
