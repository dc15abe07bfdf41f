/*
 * Checks the clock that drives each frame of the show and the brightness derived from it. A frame
 * calls beginFrameClock, which takes the step by reference and may shorten it, and then passes
 * that same step to advanceDemoClock, which moves demoTime on. MainDemo carries the state between
 * frames: the demo time, the unscaled time, the flicker timer and the warp fields. Expected values
 * come from the envelope functions and from a separate copy of the random generator, so the
 * flicker can be predicted for any demo time.
 */
#include "show/frame_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "math/random.h"
#include "show/main_demo.h"

namespace {

constexpr double kPiValue = 3.14159265358979323846;

// The C runtime's generator, written out here as the reference: the draw that decides the
// flicker after reseeding with trunc(10·T + 35000) and skipping 1000 numbers.
double flickerDraw(double T) {
    // T = 20.05 gives the seed 35200. Times within the same tenth of a second share a seed, and so
    // share the flicker decision.
    uint32_t state = static_cast<uint32_t>(static_cast<int64_t>(std::trunc(T * 10 + 35000)));
    int value = 0;
    // 1000 skipped numbers plus the one that is used.
    for (int i = 0; i < 1001; ++i) {
        // The unsigned 32-bit state wraps on overflow, which the generator relies on.
        state = state * 214013u + 2531011u;
        value = static_cast<int>((state >> 16) & 0x7fff);
    }
    // The draw has 15 bits, so the result runs from 0 to 1 with both ends possible.
    return value / 32767.0;
}

// Sets only demoTime; unscaledTime keeps its initial value, so a test that needs a beat flash has
// to set it as well.
std::unique_ptr<MainDemo> demoAt(double T) {
    auto demo = std::make_unique<MainDemo>();
    demo->demoTime = T;
    return demo;
}

struct EnvelopeCase {
    double T;
    double l;
};

TEST(BrightnessEnvelope, DipsAndFadeInsAtChosenTimes) {
    // The envelope touches zero at 35, 53, 76, 99, 124, 153 and 177.5, and the level it returns to
    // differs between stretches: 1, 0.9, 0.8 or 0.86.
    const EnvelopeCase cases[] = {
        {0, 1},          {32.5, 1},         {35, 0},      {37.5, 1},     {51, 1},      {53, 0},
        {74, 0.9},       {76, 0},           {90, 0.9},    {95, 0.9},     {98, 0.9 * (1 - std::sqrt(0.5))},
        {99, 0},         {101, 0.9 * 0.3},  {103, 0.9 * 0.6},            {106, 0.9},   {121.5, 0.8},
        {124, 0},        {126.5, 0.8 * 0.2475},           {135, 0.8},    {150.5, 0.86}, {153, 0},
        {160, 0.86},     {175, 0.86},       {177.5, 0},   {182, 0.86},   {190, 0.86},
    };
    for (const EnvelopeCase& c : cases) EXPECT_NEAR(envelopeBase(c.T), c.l, 1e-9) << "T = " << c.T;
}

TEST(BrightnessEnvelope, DipFallsAndRisesOverOneOverK) {
    EXPECT_DOUBLE_EQ(envelopeDip(10, 20, 0.5), 1.0);
    // With k = 0.5 the dip lasts 1/k = 2 s from its start at 20, so it is darkest at 21 and over
    // at 22.
    EXPECT_NEAR(envelopeDip(21, 20, 0.5), 0.0, 1e-12);
    EXPECT_NEAR(envelopeDip(22, 20, 0.5), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(envelopeDip(40, 20, 0.5), 1.0);
}

struct FlashCase {
    double u;
    double factor;
};

TEST(BrightnessEnvelope, BeatFlashWindowsAreOpen) {
    // Rows on a window's bound, such as 178.17 and 178.301, expect no flash. At 180.257 the factor
    // drops to 1 although 180.0 and 180.5 on either side both flash.
    const FlashCase cases[] = {{100, 1},       {178.17, 1},     {178.2, 1.253}, {178.301, 1},  {178.978, 1},
                               {179.0, 1.253}, {179.032, 1},    {179.332, 1},   {179.4, 1.162}, {180.0, 1.162},
                               {180.257, 1},   {180.5, 1.162},  {180.832, 1},   {181, 1}};
    for (const FlashCase& c : cases) EXPECT_DOUBLE_EQ(beatFlashFactor(c.u), c.factor) << "u = " << c.u;
}

TEST(FrameClock, BrightnessAndLevelFollowTheEnvelope) {
    const double dt = 1e-4;
    for (double T : {0.0, 32.5, 35.0, 51.0, 99.0, 101.0, 124.0, 150.5, 175.0}) {
        auto demo = demoAt(T);
        double step = dt;
        const FrameLevels levels = beginFrameClock(*demo, step);
        // The timer starts at 0.6 and loses the first frame's step at once. That is the step as
        // beginFrameClock left it, already shortened when T is under 10.
        const double timer = flickerDraw(T) < 0.014 ? 0.6 - step : 0.0;
        const double expected = envelopeBase(T) - 0.18 * std::sin(timer * 5.0 / 3.0 * kPiValue);
        EXPECT_NEAR(demo->flickerTimer, timer, 1e-12) << T;
        EXPECT_NEAR(levels.brightness, expected, 1e-12) << T;
        // The sequence level goes negative when the picture is bright: a brightness of 1 gives
        // -0.3.
        EXPECT_NEAR(levels.sequenceLevel, 0.7 - levels.brightness, 1e-15) << T;
    }
}

TEST(FrameClock, SlowStartScalesTheStepForTheFirstTenSeconds) {
    auto early = demoAt(5);
    double dt = 0.1;
    beginFrameClock(*early, dt);
    // The demo step shrinks to 95 %, while unscaledTime still receives the full 0.1.
    EXPECT_DOUBLE_EQ(dt, 0.095);
    EXPECT_DOUBLE_EQ(early->unscaledTime, 0.1);

    auto later = demoAt(10);
    dt = 0.1;
    beginFrameClock(*later, dt);
    EXPECT_DOUBLE_EQ(dt, 0.1);

    // 600 frames of 1/60 s: all inside the slow start.
    auto demo = demoAt(0);
    for (int frame = 0; frame < 600; ++frame) {
        double step = 1.0 / 60;
        beginFrameClock(*demo, step);
        advanceDemoClock(*demo, step);
    }
    EXPECT_NEAR(demo->demoTime, 9.5, 1e-9);
    EXPECT_NEAR(demo->unscaledTime, 10.0, 1e-9);
}

TEST(FrameClock, FlickerStartsWhereTheDrawAfterReseedingFromTheTimeIsSmall) {
    // Every tenth of a second of the show, whatever the generator held before the frame.
    int flickers = 0;
    int frames = 0;
    for (int tenth = 0; tenth < 1900; ++tenth) {
        // The extra 0.05 keeps T in the middle of its tenth, so rounding cannot push the truncated
        // seed to a neighbouring value.
        const double T = tenth * 0.1 + 0.05;
        auto demo = demoAt(T);
        // Leaves the generator in a different state for each frame; the outcome must depend on T
        // alone.
        reseedRandom(static_cast<double>(tenth * 7 + 1));
        for (int i = 0; i < tenth % 5; ++i) random01();
        double dt = 0.001;
        beginFrameClock(*demo, dt);
        const bool starts = flickerDraw(T) < 0.014;
        EXPECT_EQ(demo->flickerTimer > 0, starts) << "T = " << T;
        flickers += starts;
        ++frames;
    }
    // About 1.4 % of the tenths of a second start a dip.
    EXPECT_GT(flickers, frames / 200);
    // For 1900 frames the two bounds are 9 and 63, around an expected count of about 27.
    EXPECT_LT(flickers, frames / 30);
}

TEST(FrameClock, FlickerDimsByUpToPointEighteen) {
    // T = 20.05 draws no new flicker; a running one halfway through dims by the full 0.18.
    ASSERT_GE(flickerDraw(20.05), 0.014);
    auto demo = demoAt(20.05);
    const double dt = 0.01;
    // beginFrameClock takes dt off first, leaving 0.3, where the sine's argument is π/2 and the
    // dimming is greatest.
    demo->flickerTimer = 0.3 + dt;
    double step = dt;
    const FrameLevels levels = beginFrameClock(*demo, step);
    EXPECT_NEAR(levels.brightness, envelopeBase(20.05) - 0.18, 1e-9);
}

TEST(FrameClock, ClosingDarkensToBlack) {
    for (double T : {181.0, 186.0, 190.0, 195.0, 199.0}) {
        auto demo = demoAt(T);
        double dt = 1e-4;
        const FrameLevels levels = beginFrameClock(*demo, dt);
        // Stays zero until 182 and then grows by one every four seconds; at 190, m is 2 and the
        // darkening factor is 0.56.
        const double m = std::max(0.0, (T - 182) * 0.25);
        const double l = envelopeBase(T);
        // The jitter term swings by at most ±0.03·m around the darkening 1 - 0.11·m².
        const double lowest = std::max(0.0, l * (1 - 0.03 * m - 0.11 * m * m) - 0.18);
        // The upper bound has no flicker term because a flicker can only darken.
        const double highest = std::max(0.0, l * (1 + 0.03 * m - 0.11 * m * m));
        EXPECT_GE(levels.brightness, lowest - 1e-12) << T;
        EXPECT_LE(levels.brightness, highest + 1e-12) << T;
    }
    auto end = demoAt(195);
    double dt = 1e-4;
    // At 195, m is 3.25 and 0.11·m² is about 1.16. Even the largest jitter, about 0.1, leaves the
    // factor below zero, so the clamp gives exact black.
    EXPECT_EQ(beginFrameClock(*end, dt).brightness, 0.0);
}

TEST(FrameClock, BeatFlashBrightensOnTheUnscaledClock) {
    // A flicker starting in this frame would dim the result and hide the flash.
    ASSERT_GE(flickerDraw(150.5), 0.014);
    auto demo = demoAt(150.5);
    const double dt = 0.001;
    // The flash clock runs 2.42 ahead of unscaledTime. After the frame adds dt it reads 179.0,
    // inside a 1.253 flash. The product, about 1.078, shows that brightness may exceed 1.
    demo->unscaledTime = 179.0 - 2.42 - dt;
    double step = dt;
    const FrameLevels levels = beginFrameClock(*demo, step);
    EXPECT_NEAR(levels.brightness, 0.86 * 1.253, 1e-9);
}

struct FluidCase {
    double T;
    bool runs;
};

TEST(FrameClock, FluidRunsOutsideTheDarkDips) {
    // The bounds belong to the still side: 15 does not run but 15.01 does, and 115.9 runs but 116
    // does not.
    const FluidCase cases[] = {{10, false},  {15, false},  {15.01, true},  {34.5, true},  {35, false}, {40, true},
                               {52, true},   {53, false},  {55, true},     {76, false},  {78, true},  {97.9, true},
                               {100, false}, {102, true},  {115.9, true},  {116, false}, {150, false}};
    for (const FluidCase& c : cases) EXPECT_EQ(fluidRuns(c.T), c.runs) << "T = " << c.T;
}

// Runs frames of 1/60 s from T0 for the given frame time; returns the demo time reached.
double runFrames(MainDemo& demo, double seconds) {
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int frame = 0; frame < frames; ++frame) {
        // Set afresh for every frame, because beginFrameClock may shorten it and the reductions
        // would otherwise compound.
        double dt = 1.0 / 60;
        beginFrameClock(demo, dt);
        advanceDemoClock(demo, dt);
    }
    return demo.demoTime;
}

// A start time shortly before a warp and the extra demo time that the warp should add.
struct WarpCase {
    double start;
    double skipped;
};

TEST(FrameClock, TimeWarpsSkipDemoTime) {
    const WarpCase cases[] = {{65.0, 2.2}, {133.0, 2.5}, {156.9, 2.6}};
    for (const WarpCase& c : cases) {
        auto demo = demoAt(c.start);
        demo->unscaledTime = c.start;
        const double reached = runFrames(*demo, 2.0);
        EXPECT_NEAR(reached - c.start - 2.0, c.skipped, 0.1) << c.start;
        // Disarmed with an empty timer, so the whole warp fits within the two seconds.
        EXPECT_EQ(demo->warpArmed, 0) << c.start;
        EXPECT_EQ(demo->warpTimer, 0.0) << c.start;
    }
    // Without a warp window the demo clock runs with the frame clock.
    auto plain = demoAt(70);
    EXPECT_NEAR(runFrames(*plain, 2.0), 72.0, 1e-9);
}

TEST(FrameClock, AStepAcrossAWarpWindowDoesNotWarp) {
    auto demo = demoAt(65.1);
    // The frames begin at 65.1 and 65.6, stepping over the window that 1/60 s frames from 65.0 do
    // hit. Only the plain 1 s is added.
    for (int frame = 0; frame < 2; ++frame) {
        double dt = 0.5;
        beginFrameClock(*demo, dt);
        advanceDemoClock(*demo, dt);
    }
    EXPECT_NEAR(demo->demoTime, 66.1, 1e-12);
    EXPECT_EQ(demo->warpArmed, 0);
}

TEST(FrameClock, WholeShowRunsAheadOfTheFrameClock) {
    auto demo = demoAt(0);
    // The three warps add 2.2 + 2.5 + 2.6 = 7.3 s, so the demo time ends near 192.7.
    const double T = runFrames(*demo, 186.0);
    // 0.5 s lost in the slow start, about 7.3 s won by the three warps.
    EXPECT_NEAR(T - 186.0, 6.7, 0.25);
}

}  // namespace
