/*
 * Serves the time from SDL's performance counter, or from gVirtual while that is active; count and
 * frequency switch together, so a difference of two readings is only meaningful within one mode.
 */
#include "platform/counter.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

struct VirtualCounter {
    bool active = false;
    int64_t frequency = 1;
    int64_t count = 0;
};

VirtualCounter gVirtual;

}  // namespace

int64_t readCounter() {
    if (gVirtual.active) return gVirtual.count;
    return static_cast<int64_t>(SDL_GetPerformanceCounter());
}

int64_t counterFrequency() {
    if (gVirtual.active) return gVirtual.frequency;
    return static_cast<int64_t>(SDL_GetPerformanceFrequency());
}

void useVirtualCounter(int64_t ticksPerSecond) {
    gVirtual.active = true;
    // A rate of 0 or below becomes 1, so that dividing by counterFrequency() stays possible.
    gVirtual.frequency = ticksPerSecond > 0 ? ticksPerSecond : 1;
    gVirtual.count = 0;
}

void advanceVirtualCounter(int64_t ticks) { gVirtual.count += ticks; }

int64_t virtualCount() { return gVirtual.count; }

void setVirtualCount(int64_t count) { gVirtual.count = count; }

void useRealCounter() { gVirtual = VirtualCounter{}; }

bool virtualCounterActive() { return gVirtual.active; }

}  // namespace platform
