/*
 * Keeps a count of begun periods in a map under a mutex, and provides two tick sources.
 * RealTickSource works out tick k's deadline as start plus k periods on CLOCK_MONOTONIC. Its
 * WaitForTick sleeps in bounded slices, and its AlarmWait polls a timer descriptor beside an event
 * descriptor. ManualTickSource keeps the delivered stamps under a mutex and condition variable, so
 * each of its waits resolves when a test delivers a tick. Cancel sets a flag that every wait
 * checks. MakeTickSource uses the installed factory and falls back to a RealTickSource.
 */
#include "platform/mmtimer.h"

#include "platform/perf_counter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

namespace plat {

namespace {

constexpr TimerCaps kCaps{1, 1'000'000};
constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kNsPerSecond = 1'000'000'000;
// Converts nanosecond deadlines to counter units: at 10 MHz this is 100 ns, so a deadline of
// 1,000,000,500 ns gives 10,000,005.
constexpr int64_t kNsPerPerfTick = kNsPerSecond / kPerfFrequency;
// A thread sleeping until a tick looks at the cancel flag at least this often, so that a
// stop with a long period still ends the wait promptly. Longer than the engine's 20 ms
// period, so that a wait for one of its ticks is one sleep.
constexpr int64_t kCancelCheckNs = 25 * kNsPerMs;

bool InCaps(uint32_t periodMs) { return periodMs >= kCaps.periodMin && periodMs <= kCaps.periodMax; }

int64_t MonotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

timespec SpecOf(int64_t ns) {
    timespec ts{};
    // Deadlines here are non-negative, so the split is exact: 2,500,000,000 ns gives 2 s and
    // 500,000,000 ns.
    ts.tv_sec = static_cast<time_t>(ns / kNsPerSecond);
    ts.tv_nsec = static_cast<long>(ns % kNsPerSecond);
    return ts;
}

std::mutex g_periodsMutex;
// Maps a period in ms to its begins not yet ended. An entry is erased when its count reaches zero,
// so a missing entry means zero.
std::map<uint32_t, int> g_periods;

std::mutex g_factoryMutex;
TickSourceFactory g_factory;

}  // namespace

TimerCaps TimeGetDevCaps() { return kCaps; }

uint32_t TimeBeginPeriod(uint32_t periodMs) {
    if (!InCaps(periodMs)) return kTimerNoCanDo;
    std::lock_guard lock(g_periodsMutex);
    // operator[] first inserts 0, so repeated begins of one period stack up.
    ++g_periods[periodMs];
    return kTimerNoError;
}

uint32_t TimeEndPeriod(uint32_t periodMs) {
    std::lock_guard lock(g_periodsMutex);
    const auto it = g_periods.find(periodMs);
    if (it == g_periods.end()) return kTimerNoCanDo;
    // Beginning 20 twice and ending it once leaves 1. A second end erases the entry, and a third
    // end fails.
    if (--it->second == 0) g_periods.erase(it);
    return kTimerNoError;
}

int BegunPeriodCount(uint32_t periodMs) {
    std::lock_guard lock(g_periodsMutex);
    const auto it = g_periods.find(periodMs);
    return it == g_periods.end() ? 0 : it->second;
}

// ---- RealTickSource

RealTickSource::RealTickSource(uint32_t periodMs)
    : periodNs_(static_cast<int64_t>(std::max(periodMs, 1u)) * kNsPerMs),
      startNs_(MonotonicNs()),
      alarmFd_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
      cancelFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

RealTickSource::~RealTickSource() {
    if (alarmFd_ >= 0) ::close(alarmFd_);
    if (cancelFd_ >= 0) ::close(cancelFd_);
}

bool RealTickSource::Usable() const { return alarmFd_ >= 0 && cancelFd_ >= 0; }

int64_t RealTickSource::TicksDueAt(int64_t start, int64_t now, int64_t period) {
    // Tick k is due at start + k·period, so the count is the floor of the elapsed time over the
    // period. With period 20,000,000 and 59,999,999 ns elapsed, 2 ticks are due. The guard keeps
    // an early `now` at 0 rather than a negative quotient.
    return now < start ? 0 : (now - start) / period;
}

int64_t RealTickSource::TicksDue() { return TicksDueAt(startNs_, MonotonicNs(), periodNs_); }

// Gives the tick's scheduled deadline, not the moment a thread saw it.
int64_t RealTickSource::TickStamp(int64_t k) { return DueNs(k) / kNsPerPerfTick; }

bool RealTickSource::WaitForTick(int64_t k) {
    const int64_t due = DueNs(k);
    while (!cancelled_.load(std::memory_order_acquire)) {
        const int64_t now = MonotonicNs();
        if (now >= due) return true;
        // Sleeps at most kCancelCheckNs per pass, so a Cancel is seen within 25 ms. A 1000 ms wait
        // takes about 40 passes; a 20 ms wait takes one.
        const timespec wake = SpecOf(std::min(due, now + kCancelCheckNs));
        // An interruption or an early return only sends us round the loop again.
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
    }
    return false;
}

void RealTickSource::SetAlarm(int64_t k) {
    if (alarmFd_ < 0) return;
    itimerspec spec{};
    // it_interval stays zero, so the alarm fires once; setting it again replaces the earlier
    // deadline.
    spec.it_value = SpecOf(DueNs(k));
    ::timerfd_settime(alarmFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void RealTickSource::ClearAlarm() {
    if (alarmFd_ < 0) return;
    // A zero value disarms the timer and drops an expiry not yet read; a sleeper is not woken.
    const itimerspec none{};
    ::timerfd_settime(alarmFd_, 0, &none, nullptr);
}

bool RealTickSource::AlarmWait() {
    if (!Usable()) return false;
    for (;;) {
        // Checked before the poll in case Cancel came first. The eventfd is never read, so once it
        // has been signalled, poll returns at once.
        if (cancelled_.load(std::memory_order_acquire)) return false;
        pollfd fds[2] = {{alarmFd_, POLLIN, 0}, {cancelFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;  // interrupted
        if (cancelled_.load(std::memory_order_acquire)) return false;
        uint64_t expiries = 0;
        // Nothing to read: the alarm was cleared after it woke us. Sleep on.
        if ((fds[0].revents & POLLIN) != 0 && ::read(alarmFd_, &expiries, sizeof(expiries)) == sizeof(expiries)) {
            return true;
        }
    }
}

void RealTickSource::Cancel() {
    // The flag is stored before the descriptor is signalled, so a poller woken by the write sees
    // it on its check after poll.
    cancelled_.store(true, std::memory_order_release);
    if (cancelFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(cancelFd_, &one, sizeof(one));
    }
}

// ---- ManualTickSource

bool ManualTickSource::Tick(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (cancelled_) return false;
    stamps_.push_back(QueryPerfCounter());
    // Tick numbers start at 1, so the new size is this tick's number.
    const auto mine = static_cast<int64_t>(stamps_.size());
    cv_.notify_all();
    // Returns once the alarm has been cleared (AlarmWait zeroes it) or is set past this tick. With
    // alarm_ 5 and this tick 3, it returns at once.
    const bool taken = cv_.wait_for(lock, limit, [&] { return cancelled_ || alarm_ == 0 || alarm_ > mine; });
    return taken && !cancelled_;
}

void ManualTickSource::Deliver() {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    stamps_.push_back(QueryPerfCounter());
    cv_.notify_all();
}

int64_t ManualTickSource::TicksDue() {
    std::lock_guard lock(mutex_);
    return static_cast<int64_t>(stamps_.size());
}

int64_t ManualTickSource::TickStamp(int64_t k) {
    std::lock_guard lock(mutex_);
    // Tick k's stamp is stored at index k-1. Any k out of range reads 0.
    return k >= 1 && k <= static_cast<int64_t>(stamps_.size()) ? stamps_[static_cast<size_t>(k - 1)] : 0;
}

bool ManualTickSource::WaitForTick(int64_t k) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return cancelled_ || static_cast<int64_t>(stamps_.size()) >= k; });
    // False only when cancelled before tick k arrived.
    return static_cast<int64_t>(stamps_.size()) >= k;
}

void ManualTickSource::SetAlarm(int64_t k) {
    std::lock_guard lock(mutex_);
    alarm_ = k;
    cv_.notify_all();
}

void ManualTickSource::ClearAlarm() {
    std::lock_guard lock(mutex_);
    alarm_ = 0;
    cv_.notify_all();
}

bool ManualTickSource::AlarmWait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return cancelled_ || (alarm_ != 0 && static_cast<int64_t>(stamps_.size()) >= alarm_); });
    if (cancelled_) return false;
    alarm_ = 0;
    // Wakes a Tick waiting for alarm_ to drop to 0.
    cv_.notify_all();
    return true;
}

void ManualTickSource::Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    cv_.notify_all();
}

void SetTickSourceFactory(TickSourceFactory factory) {
    std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(factory);
}

std::shared_ptr<TickSource> MakeTickSource(uint32_t periodMs) {
    TickSourceFactory factory;
    {
        std::lock_guard lock(g_factoryMutex);
        // The factory is copied under the lock and called outside it, so a factory may itself call
        // SetTickSourceFactory.
        factory = g_factory;
    }
    if (factory) {
        // A factory that returns null also falls back to the real source.
        if (auto source = factory(periodMs)) return source;
    }
    return std::make_shared<RealTickSource>(periodMs);
}

}  // namespace plat
