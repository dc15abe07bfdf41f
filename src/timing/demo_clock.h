#pragma once
// The show's master clock. Each frame it advances by the real time measured since the
// previous frame, nudged by 5 % of the distance to the music's playback position, so the
// picture stays locked to the sound without jumping. It also keeps the frame-rate window
// of the statistics line.

#include <cstdint>

struct DemoClock {
    double time = 0.0;       // show time in seconds
    double dt = 0.0;         // step of the current frame
    double lastRead = 0.0;   // timer reading at the end of the previous step
    double fpsWindow = 0.0;  // seconds since the frame-rate window last restarted
    int fpsFrames = 0;       // frames counted since then
};

// The single-precision 0.05, as a double.
inline constexpr double kSyncGain = static_cast<double>(0.05f);

// One clock step from explicit inputs: the two timer readings taken during the step (the
// short interval between them counts in no step), and the music position in frames with
// its frequency in frames per second. Once the track has played to its end its position
// stands still, and following it would hold the show a little past that point for ever:
// from then on the measured step stands alone, so the show still reaches its end.
void stepDemoClock(DemoClock& clock, double firstReading, double secondReading, uint32_t musicPosition,
                   int musicFrequency, bool musicEnded = false);

// Frames per second over the running window, as the statistics line shows it.
double framesPerSecond(const DemoClock& clock);

// The process-wide clock and its per-frame step over the timer and the music.
DemoClock& demoClock();
void stepDemoClock();
