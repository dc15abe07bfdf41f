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

// Which of the pictures that later frames read back a frame redraws, from its levels and
// its demo time after the advance: the main scene's glow square (slot 52, fed back into
// itself) while b > 0.05, with its 256-pixel intermediate (slot 51, likewise) after T1 = 124,
// and the second sequence's glow square (slot 252) while level > 0.01.
bool sceneGlowRuns(double brightness);
bool sceneGlowHasIntermediate(double T1);
bool sequenceGlowRuns(double sequenceLevel);

// The pictures with history that one frame redraws.
struct FrameRedraws {
    bool sceneGlow = false;              // slot 52
    bool sceneGlowIntermediate = false;  // slot 51
    bool sequenceGlow = false;           // slot 252
    bool plantLists = false;             // the plants' stems, compiled once
};

// One frame of the demo's clocks alone, as render runs them (slow start, flicker, timers,
// warps, the demo time's advance), and what that frame redraws. It leaves the fluid and the
// scene's state alone, so it is for looking ahead on a copy of the demo.
FrameRedraws advanceClocksOnly(MainDemo& demo, double& dt);

// Arms a time warp when T0 lies in a warp window, scales dt by the running warp, then
// advances demoTime by dt. Returns the new demo time T1.
double advanceDemoClock(MainDemo& demo, double& dt);
