/*
 * Every clock here is derived from steady_clock's time since its epoch, cast to counter ticks or
 * milliseconds. Thread CPU time comes from CLOCK_THREAD_CPUTIME_ID.
 */
#include "platform/perf_counter.h"

#include <chrono>
#include <ctime>
#include <ratio>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;
using PerfTicks = std::chrono::duration<int64_t, std::ratio<1, kPerfFrequency>>;

int64_t SinceEpoch(auto unit) {
    return std::chrono::duration_cast<decltype(unit)>(Clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t QueryPerfCounter() { return SinceEpoch(PerfTicks{}); }

int64_t QueryPerfFrequency() { return kPerfFrequency; }

// The cast keeps the low 32 bits, so 4,294,967,296 ms reads as 0.
uint32_t GetTickCount32() { return static_cast<uint32_t>(SinceEpoch(std::chrono::milliseconds{})); }

uint32_t TimeGetTime() { return GetTickCount32(); }

uint64_t ThreadCpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
}

}  // namespace plat
