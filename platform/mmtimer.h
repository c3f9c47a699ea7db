// The multimedia timer: ticks on absolute deadlines of the monotonic clock, tick k (k >= 1)
// due at the run's start + k periods, so that the period never drifts; plus the device
// capabilities and the begin/end period calls the engine makes around it.
//
// No thread wakes for a tick that nobody has work for. The ticks due so far are counted
// from the clock when asked; a thread with work at a tick sleeps until it (WaitForTick); and
// one helper thread may sleep on the alarm (AlarmWait) set for a tick, which ClearAlarm takes
// back without waking it. So the thread that is going to wait for a tick anyway does that
// tick's work itself, and the helper wakes only when that thread is busy elsewhere.
//
// Where the ticks come from is a TickSource: the real one reads the clock; tests use
// ManualTickSource and deliver each tick by hand, so no test depends on how fast the machine is.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

struct TimerCaps {
    uint32_t periodMin;  // ms
    uint32_t periodMax;  // ms
};

// 1 ms to 1,000,000 ms.
TimerCaps TimeGetDevCaps();

inline constexpr uint32_t kTimerNoError = 0;
inline constexpr uint32_t kTimerNoCanDo = 97;

// The kernel's timer resolution needs no raising on Linux, so these only keep count of
// the periods begun and not yet ended. Begin refuses a period outside the capabilities;
// End refuses a period that was not begun. Both give kTimerNoError or kTimerNoCanDo.
uint32_t TimeBeginPeriod(uint32_t periodMs);
uint32_t TimeEndPeriod(uint32_t periodMs);
int BegunPeriodCount(uint32_t periodMs);

// The ticks of one timer run. Any thread may ask and wait; one thread at a time waits on the
// alarm. A source serves one run: a restarted timer takes a new one.
class TickSource {
public:
    virtual ~TickSource() = default;
    // False when the source could not be made (no timer or event descriptor left).
    virtual bool Usable() const { return true; }
    // The ticks due so far: 0 before the first.
    virtual int64_t TicksDue() = 0;
    // The performance counter (QueryPerfCounter) of tick k, k >= 1 and due.
    virtual int64_t TickStamp(int64_t k) = 0;
    // Blocks until tick k is due: true then, false once cancelled.
    virtual bool WaitForTick(int64_t k) = 0;
    // Wakes the alarm's waiter when tick k is due; replaces the alarm set before.
    virtual void SetAlarm(int64_t k) = 0;
    // Takes the alarm back without waking its waiter. A waiter the alarm already woke may
    // still return from AlarmWait: what it was to do is then done or not yet due.
    virtual void ClearAlarm() = 0;
    // Blocks until the alarm's tick is due (true, the alarm then clear) or the run is
    // cancelled (false).
    virtual bool AlarmWait() = 0;
    // Ends the run: every wait returns false from now on.
    virtual void Cancel() = 0;
};

// Ticks at start + k * period on CLOCK_MONOTONIC, the start being when the source is made;
// the alarm is a timer descriptor, which a thread sleeps on beside an event descriptor that
// Cancel signals.
class RealTickSource : public TickSource {
public:
    explicit RealTickSource(uint32_t periodMs);
    ~RealTickSource() override;
    RealTickSource(const RealTickSource&) = delete;
    RealTickSource& operator=(const RealTickSource&) = delete;

    bool Usable() const override;
    int64_t TicksDue() override;
    int64_t TickStamp(int64_t k) override;
    bool WaitForTick(int64_t k) override;
    void SetAlarm(int64_t k) override;
    void ClearAlarm() override;
    bool AlarmWait() override;
    void Cancel() override;

    // The ticks of a grid starting at `start` with step `period` that are due at `now`;
    // all in nanoseconds.
    static int64_t TicksDueAt(int64_t start, int64_t now, int64_t period);

private:
    int64_t DueNs(int64_t k) const { return startNs_ + k * periodNs_; }

    const int64_t periodNs_;
    const int64_t startNs_;
    int alarmFd_ = -1;
    int cancelFd_ = -1;
    std::atomic<bool> cancelled_{false};
};

// Ticks on demand from a test.
class ManualTickSource : public TickSource {
public:
    // Delivers one tick and returns once an alarm set for it (or before it) has woken its
    // waiter, at once when none was: true then; false when the run was cancelled, or when
    // no waiter took the alarm within `limit` (a safety net against a hung test, not a
    // timing assertion). What the waiter does then, a test waits for with the engine's own
    // waits.
    bool Tick(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Delivers one tick without waiting for anyone to take it: for a test whose waiter may
    // be woken by an earlier alarm instead, and so leave this one set while it works.
    void Deliver();

    int64_t TicksDue() override;
    int64_t TickStamp(int64_t k) override;
    bool WaitForTick(int64_t k) override;
    void SetAlarm(int64_t k) override;
    void ClearAlarm() override;
    bool AlarmWait() override;
    void Cancel() override;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<int64_t> stamps_;  // one a tick delivered
    int64_t alarm_ = 0;            // 0: none
    bool cancelled_ = false;
};

using TickSourceFactory = std::function<std::shared_ptr<TickSource>(uint32_t periodMs)>;
// Sets where MakeTickSource gets its sources (tests of the engine's timer use); an empty
// factory restores RealTickSource.
void SetTickSourceFactory(TickSourceFactory factory);
// The source of a new timer run: the factory's, else a RealTickSource.
std::shared_ptr<TickSource> MakeTickSource(uint32_t periodMs);

}  // namespace plat
