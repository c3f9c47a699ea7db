/*
 * Implements the program's clock over the platform's counters and Qt's event loop; without a
 * QCoreApplication, waiting becomes a thread sleep and pumping does nothing.
 */
#include "program/core/state/program_clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <typeinfo>
#include <thread>

#include "platform/perf_counter.h"

namespace yov {

uint32_t ProgramClock::tickCount() { return plat::GetTickCount32(); }

void ProgramClock::sleep(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void ProgramClock::pumpEvents() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void ProgramClock::waitForEvents(int32_t ms) {
    if (QCoreApplication::instance() == nullptr) {
        sleep(ms);
        return;
    }
    // The timer's event ends the wait at the latest.
    QTimer bound;
    // Single-shot so it fires once; the QTimer is destroyed on return, so it can never fire into a
    // later wait.
    bound.setSingleShot(true);
    bound.start(ms);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int64_t ProgramClock::perfCounter() { return plat::QueryPerfCounter(); }

// True only when the object's dynamic type is exactly ProgramClock, so a derived clock answers
// false unless it overrides this.
bool ProgramClock::restsWhenStill() { return typeid(*this) == typeid(ProgramClock); }

}  // namespace yov
