/*
 * Adds up the kernel and user times Windows keeps for the process, giving 0 if they cannot be
 * read.
 */
#include "platform/process_cpu_time.h"

#include <windows.h>

namespace platform {

namespace {

// FILETIME counts 100-nanosecond intervals.
double seconds(const FILETIME& time) {
    // The two 32-bit halves are joined before scaling; a count of 10,000,000 comes out as 1
    // second.
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<double>(value.QuadPart) * 1e-7;
}

}  // namespace

double processCpuSeconds() {
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) return 0.0;
    return seconds(kernel) + seconds(user);
}

}  // namespace platform
