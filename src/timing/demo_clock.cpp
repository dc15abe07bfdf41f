#include "timing/demo_clock.h"

#include <algorithm>

#include "audio/music.h"
#include "timing/timer.h"

void stepDemoClock(DemoClock& clock, double firstReading, double secondReading, uint32_t musicPosition,
                   int musicFrequency, bool musicEnded) {
    clock.dt = firstReading - clock.lastRead;
    clock.lastRead = secondReading;
    if (clock.dt < 0.0) clock.dt = 0.0;
    // Without a track there is no position to follow (a frequency of 0 would divide by
    // zero); nor after a track that has ended. The measured step then stands alone.
    if (musicFrequency > 0 && !musicEnded) {
        const double musicTime = static_cast<double>(musicPosition) / static_cast<double>(musicFrequency);
        clock.dt = clock.dt + (musicTime - clock.time) * kSyncGain;
    }
    clock.fpsWindow += clock.dt;
    clock.time += clock.dt;
    clock.fpsFrames += 1;
    if (clock.fpsWindow > 2.0) {
        clock.fpsWindow = 0.0;
        clock.fpsFrames = 0;
    }
}

double framesPerSecond(const DemoClock& clock) { return clock.fpsFrames / std::max(clock.fpsWindow, 0.01); }

DemoClock& demoClock() {
    static DemoClock clock;
    return clock;
}

void stepDemoClock() {
    const double first = readTimer();
    const double second = readTimer();
    stepDemoClock(demoClock(), first, second, musicPosition(), musicFrequency(), musicEnded());
}
