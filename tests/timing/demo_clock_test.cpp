#include "timing/demo_clock.h"

#include <gtest/gtest.h>

#include <ostream>

#include "timing/timer.h"

namespace {

TEST(Timer, RunningSumOfDifferences) {
    Timer timer;
    resetTimerAt(timer, 1000);
    EXPECT_EQ(timer.accumulated, 0.0);
    EXPECT_EQ(readTimerAt(timer, 1001, 10), 0.1);
    // Each reading adds its own quotient: 0.1 + 0.2 in floating point, not 3 / 10.
    EXPECT_EQ(readTimerAt(timer, 1003, 10), 0.1 + 0.2);
    EXPECT_NE(timer.accumulated, (1003 - 1000) / 10.0);  // not one quotient of the whole count
    // The frequency is taken at every reading.
    EXPECT_EQ(readTimerAt(timer, 1007, 2), 0.1 + 0.2 + 2.0);
    resetTimerAt(timer, 5);
    EXPECT_EQ(readTimerAt(timer, 5, 10), 0.0);
}

TEST(DemoClock, SyncGainIsTheSinglePrecisionValue) { EXPECT_EQ(kSyncGain, 0.05000000074505806); }

struct StepCase {
    const char* name;
    DemoClock before;
    double first, second;
    uint32_t position;
    int frequency;
    double dt, time, fpsWindow;
    int fpsFrames;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class DemoClockStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(DemoClockStep, Step) {
    const StepCase& c = GetParam();
    DemoClock clock = c.before;
    stepDemoClock(clock, c.first, c.second, c.position, c.frequency);
    EXPECT_NEAR(clock.dt, c.dt, 1e-12);
    EXPECT_NEAR(clock.time, c.time, 1e-12);
    EXPECT_EQ(clock.lastRead, c.second);
    EXPECT_NEAR(clock.fpsWindow, c.fpsWindow, 1e-12);
    EXPECT_EQ(clock.fpsFrames, c.fpsFrames);
}

constexpr double g = kSyncGain;

INSTANTIATE_TEST_SUITE_P(
    Table, DemoClockStep,
    ::testing::Values(
        // Music at 10.0 s, show at 10.0 s, 1/50 s measured: the correction is 0.
        StepCase{"normal", {10.0, 0.0, 20.0, 0.5, 25}, 20.02, 20.021, 441000, 44100, 0.02, 10.02, 0.52, 26},
        // The music leads by 0.1 s: 5 % of it is added to the measured step.
        StepCase{"musicAhead", {10.0, 0.0, 20.0, 0.5, 25}, 20.02, 20.021, 445410, 44100, 0.02 + 0.1 * g,
                 10.02 + 0.1 * g, 0.52 + 0.1 * g, 26},
        // A negative measured step becomes 0 before the correction is added.
        StepCase{"negativeMeasured", {10.0, 0.0, 20.0, 0.5, 25}, 19.9, 19.9, 445410, 44100, 0.1 * g, 10.0 + 0.1 * g,
                 0.5 + 0.1 * g, 26},
        // The picture 1 s ahead of the music: the step turns negative and time moves back.
        StepCase{"pictureAhead", {11.0, 0.0, 20.0, 0.5, 25}, 20.01, 20.01, 441000, 44100, 0.01 - 1.0 * g,
                 11.0 + 0.01 - 1.0 * g, 0.5 + 0.01 - g, 26},
        // The window restarts in the frame in which it first exceeds 2 s.
        StepCase{"windowRestart", {10.0, 0.0, 20.0, 1.99, 119}, 20.02, 20.02, 441000, 44100, 0.02, 10.02, 0.0, 0},
        // A step above 2 s restarts it at once.
        StepCase{"longPause", {10.0, 0.0, 20.0, 0.1, 3}, 23.0, 23.0, 573300, 44100, 3.0 + 3.0 * g, 13.0 + 3.0 * g, 0.0, 0},
        // Without a track there is nothing to follow.
        StepCase{"noTrack", {10.0, 0.0, 20.0, 0.5, 25}, 20.02, 20.02, 0, 0, 0.02, 10.02, 0.52, 26}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(DemoClock, TheSecondReadingIsCountedInNoStep) {
    DemoClock clock;
    stepDemoClock(clock, 1.0, 1.5, 0, 0);
    stepDemoClock(clock, 2.0, 2.0, 0, 0);
    EXPECT_DOUBLE_EQ(clock.time, 1.5);
}

TEST(DemoClock, ConvergesOnTheMusicPerFrame) {
    // Frames of 1/60 s with the picture 0.5 s behind a steadily playing track: the gap
    // shrinks by 5 % per frame, towards the one-step lead of the steady state.
    DemoClock clock;
    clock.time = 0.0;
    double reading = 0.0;
    for (int frame = 1; frame <= 120; ++frame) {
        reading += 1.0 / 60.0;
        const double music = reading + 0.5;
        stepDemoClock(clock, reading, reading, static_cast<uint32_t>(music * 44100), 44100);
    }
    EXPECT_NEAR(clock.time - (reading + 0.5), 1.0 / 60.0, 0.5 * 0.0025 + 0.001);
}

TEST(DemoClock, FramesPerSecond) {
    DemoClock clock;
    clock.fpsFrames = 30;
    clock.fpsWindow = 0.5;
    EXPECT_DOUBLE_EQ(framesPerSecond(clock), 60.0);
    clock.fpsWindow = 0.0;  // just restarted: the window counts as 0.01 s
    clock.fpsFrames = 1;
    EXPECT_DOUBLE_EQ(framesPerSecond(clock), 100.0);
}

}  // namespace
