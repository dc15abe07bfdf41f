#pragma once
// The high-resolution timer: seconds since the last reset, kept as a running sum of the
// small differences between successive counter readings (not one division of the whole
// count), exactly as the show clock expects it.

#include <cstdint>

struct Timer {
    int64_t reference = 0;     // counter value at the previous reading
    double accumulated = 0.0;  // seconds summed since the last reset
};

// The running-sum rules on explicit counter values (used by the process-wide timer and by
// tests).
void resetTimerAt(Timer& timer, int64_t count);
double readTimerAt(Timer& timer, int64_t count, int64_t frequency);

// The process-wide timer over the platform counter.
Timer& processTimer();
void resetTimer();
double readTimer();
