/*
 * Reads the process-wide CPU clock and converts it to seconds, giving 0 if the clock cannot be
 * read.
 */
#include "platform/process_cpu_time.h"

#include <ctime>

namespace platform {

double processCpuSeconds() {
    timespec now{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return 0.0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace platform
