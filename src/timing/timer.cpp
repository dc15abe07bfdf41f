#include "timing/timer.h"

#include "platform/counter.h"

void resetTimerAt(Timer& timer, int64_t count) {
    timer.accumulated = 0.0;
    timer.reference = count;
}

double readTimerAt(Timer& timer, int64_t count, int64_t frequency) {
    // The difference is taken as an integer, then divided in floating point.
    const int64_t difference = count - timer.reference;
    timer.accumulated += static_cast<double>(difference) / static_cast<double>(frequency);
    timer.reference = count;
    return timer.accumulated;
}

Timer& processTimer() {
    static Timer timer;
    return timer;
}

void resetTimer() { resetTimerAt(processTimer(), platform::readCounter()); }

double readTimer() {
    // The frequency is asked on every reading.
    const int64_t count = platform::readCounter();
    return readTimerAt(processTimer(), count, platform::counterFrequency());
}
