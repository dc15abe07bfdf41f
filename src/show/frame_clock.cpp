/*
 * Turns the demo's time into each frame's brightness levels and the choice of passes to redraw.
 * beginFrameClock comes first: it counts the timers down and takes the levels from the time before
 * the step. advanceDemoClock then stretches the same dt and moves demoTime on, and
 * advanceClocksOnly runs both in that order without drawing.
 */
#include "show/frame_clock.h"

#include <algorithm>
#include <cmath>

#include "math/random.h"
#include "math/scalar.h"
#include "show/main_demo.h"

namespace {

// Threshold stored in single precision and compared with doubles.
constexpr double kTimerEpsilon = static_cast<double>(0.001f);

// Seconds a random dip of the brightness lasts, and its depth.
constexpr double kFlickerLength = 0.6;
constexpr double kFlickerDepth = 0.18;

bool inside(double t, double lo, double hi) { return t > lo && t < hi; }

}  // namespace

// Stays 1 up to t0, falls to 0 at t0 + 0.5/k and is 1 again from t0 + 1/k: with 32.5 and 0.2 it
// reaches 0 at 35 and is back at 37.5.
double envelopeDip(double T, double t0, double k) { return 1.0 - std::sin(kPi * clamp01((T - t0) * k)); }

double envelopeBase(double T) {
    double l = envelopeDip(T, 32.5, 0.2);
    if (T > 50) l = envelopeDip(T, 51, 0.25);
    if (T > 70) l = 0.9 * envelopeDip(T, 74, 0.25);
    if (T > 90) {
        l = 0.9 * envelopeDip(T, 97, 0.25);
        const double f = clamp01((T - 99) * 0.15);
        // f is 0 until 99, just where the dip begun at 97 reaches 0; without this test the level
        // would be 0 from 90 on.
        if (f > 0.001) l *= f;
    }
    if (T > 120) {
        l = 0.8 * envelopeDip(T, 121.5, 0.2);
        const double f = clamp01((T - 124) * 0.099);
        if (f > 0.001) l *= f;
    }
    if (T > 140) l = 0.86 * envelopeDip(T, 150.5, 0.2);
    if (T > 175) l = 0.86 * envelopeDip(T, 175, 0.2);
    return l;
}

double beatFlashFactor(double u) {
    if (inside(u, 178.17, 178.301) || inside(u, 178.978, 179.032)) return 1.253;
    if (inside(u, 179.332, 179.571) || inside(u, 179.882, 180.257) || inside(u, 180.459, 180.832)) return 1.162;
    return 1.0;
}

FrameLevels beginFrameClock(MainDemo& demo, double& dt) {
    const double T = demo.demoTime;
    demo.unscaledTime += dt;
    if (demo.demoTime < 10) dt *= 0.95;

    // The flicker is a fixed function of T: the generator restarts every 0.1 s of demo time.
    reseedRandom(T * 10 + 35000);
    for (int i = 0; i < 1000; ++i) random01();
    if (random01() < 0.014) demo.flickerTimer = kFlickerLength;

    demo.flickerTimer = std::max(0.0, demo.flickerTimer - dt);
    demo.jitterTimer = std::max(0.0, demo.jitterTimer - dt);
    demo.warpTimer = std::max(0.0, demo.warpTimer - dt);

    // The timer runs from 0.6 down to 0, so the sine is half a wave: nothing at either end, the
    // full depth at 0.3.
    double b = envelopeBase(T) - kFlickerDepth * std::sin(demo.flickerTimer * (5.0 / 3.0) * kPi);

    if (T > 180) {
        const double m = std::max(0.0, (T - 182) * 0.25);
        reseedRandom(10 * T + 31000);
        for (int i = 0; i < 500; ++i) random01();
        // At T = 184, m is 0.5 and the chance of a jitter is 0.07.
        if (random01() < 0.1 * m + 0.02) demo.jitterTimer = 0.01;
        b *= 1 + m * (0.03 * std::sin((demo.jitterTimer + 7) * T) - 0.11 * m);
        if (b < 0) b = 0;
    }

    b *= beatFlashFactor(demo.unscaledTime + 2.42);
    return {b, 0.7 - b};
}

// Each gap spans a moment when envelopeBase touches 0: 35, 53, 76 and 99.
bool fluidRuns(double T) {
    if (!inside(T, 15, 116)) return false;
    return !(inside(T, 34.5, 40) || inside(T, 52, 55) || inside(T, 74.8, 78) || inside(T, 97.9, 102));
}

bool sceneGlowRuns(double brightness) { return brightness > 0.05; }
bool sceneGlowHasIntermediate(double T1) { return T1 > 124; }
bool sequenceGlowRuns(double sequenceLevel) { return sequenceLevel > 0.01; }

double advanceDemoClock(MainDemo& demo, double& dt) {
    const double T = demo.demoTime;
    struct Warp {
        double from, to, length;
    };
    static constexpr Warp kWarps[] = {{65.2, 65.5, 0.6}, {133.1, 133.4, 0.64}, {156.95, 157.35, 0.66}};
    for (const Warp& warp : kWarps) {
        // warpArmed keeps the timer from being refilled on each frame inside the window.
        if (inside(T, warp.from, warp.to) && demo.warpArmed == 0) {
            demo.warpArmed = 1;
            demo.warpTimer = warp.length;
        }
    }
    if (demo.warpTimer < kTimerEpsilon) demo.warpArmed = 0;
    // With 0.6 left on the timer dt grows 8.2 times, and the factor sinks towards 1 as the timer
    // runs out.
    if (demo.warpTimer > kTimerEpsilon) dt *= 12 * demo.warpTimer + 1;

    demo.demoTime += dt;
    return demo.demoTime;
}

FrameRedraws advanceClocksOnly(MainDemo& demo, double& dt) {
    const FrameLevels levels = beginFrameClock(demo, dt);
    const double T1 = advanceDemoClock(demo, dt);
    FrameRedraws redraws;
    redraws.sceneGlow = sceneGlowRuns(levels.brightness);
    redraws.sceneGlowIntermediate = redraws.sceneGlow && sceneGlowHasIntermediate(T1);
    redraws.sequenceGlow = sequenceGlowRuns(levels.sequenceLevel);
    redraws.plantLists = !demo.plantListsCompiled && T1 >= kPlantListsFreezeTime;
    // Setting the flag here makes plantLists true for one frame only.
    if (redraws.plantLists) demo.plantListsCompiled = 1;
    return redraws;
}
