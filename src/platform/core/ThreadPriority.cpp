#include "platform/core/ThreadPriority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace Corvane::Velomir::Platform {

void RunThisThreadInTheBackground() {
#if defined(__linux__)
    // Linux keeps a nice value per thread: the thread's own id names just this one.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
#endif
}

} // namespace Corvane::Velomir::Platform
