/*
 * Names the calling thread, cut to 15 characters and a terminator for pthread_setname_np.
 */
#include "platform/thread_name.h"

#include <pthread.h>

#include <cstring>

namespace plat {

void SetCurrentThreadName(const char* name) noexcept {
    char cut[16] = {};
    std::strncpy(cut, name, sizeof(cut) - 1);
    (void)::pthread_setname_np(::pthread_self(), cut);
}

}  // namespace plat
