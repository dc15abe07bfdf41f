#pragma once
// The high-resolution counter the show clock reads. Offline rendering replaces it by a
// virtual counter that only moves when told to, so a captured frame sequence does not
// depend on how long each frame took to draw.

#include <cstdint>

namespace platform {

int64_t readCounter();
int64_t counterFrequency();

// From now on the counter reads a virtual count at the given rate (ticks per second),
// starting at 0, advanced only by advanceVirtualCounter.
void useVirtualCounter(int64_t ticksPerSecond);
void advanceVirtualCounter(int64_t ticks);
// The virtual count, read and put back: a look ahead of the clock runs the real clock
// code, then restores where it was.
int64_t virtualCount();
void setVirtualCount(int64_t count);
// Back to the system's counter.
void useRealCounter();
bool virtualCounterActive();

}  // namespace platform
