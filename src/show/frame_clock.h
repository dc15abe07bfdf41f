#pragma once
// The demo's own clock for one frame: slow start, flicker, closing jitter, beat flashes, the
// brightness envelope of the main scene, the fluid's time window and the three time warps.
// No GL here: the frame composition calls these around its passes, in its own order, because
// the second sequence and the fluid must still see the demo time before the advance.

class MainDemo;

struct FrameLevels {
    double brightness = 0.0;     // b: brightness of the main scene
    double sequenceLevel = 0.0;  // level = 0.7 - b: visibility of the second sequence
};

// 1 before t0, falling to 0 and back to 1 over 1/k seconds of T.
double envelopeDip(double T, double t0, double k);

// The fade-through-black envelope l(T) with its dips and fade-ins (no flicker, no jitter).
double envelopeBase(double T);

// Brightness factor of the closing beat flashes at u = unscaledTime + 2.42.
double beatFlashFactor(double u);

// Opening of a frame, with T0 = demoTime: adds the unscaled step, applies the slow start to
// dt in place, draws the flicker, counts the three timers down, and computes b and level
// (closing jitter and beat flashes included). Reseeds the show's generator twice at most.
FrameLevels beginFrameClock(MainDemo& demo, double& dt);

// True while the fluid is forced and stepped: 15 < T < 116 outside the four dark dips.
bool fluidRuns(double T);

// Arms a time warp when T0 lies in a warp window, scales dt by the running warp, then
// advances demoTime by dt. Returns the new demo time T1.
double advanceDemoClock(MainDemo& demo, double& dt);
