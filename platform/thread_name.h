// The name a thread shows in /proc/PID/task/*/comm, top and debuggers, so that what each
// of the show's threads costs (wake-ups, CPU) can be told apart from outside.
#pragma once

namespace plat {

// At most 15 characters are kept; a refusal changes nothing and is not reported.
void SetCurrentThreadName(const char* name) noexcept;

}  // namespace plat
