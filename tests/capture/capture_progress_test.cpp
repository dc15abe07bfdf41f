#include <gtest/gtest.h>

#include <cmath>

#include "capture/capture_progress.h"

namespace {

TEST(CaptureProgress, TimeLeftOnlyOnceEstimated) {
    // 30 of 120 seconds done at 20 fps with 270 s to go.
    EXPECT_EQ(formatCaptureProgress(600, 30.0, 120.0, 20.0, 270.0), "frame 600   25.0%    20.0 fps  4:30 left");
    EXPECT_EQ(formatCaptureProgress(3, 0.05, 120.0, 20.0, NAN), "frame 3    0.0%    20.0 fps");
    // Past the end and a rate that left nothing to estimate: clamped, never negative.
    EXPECT_EQ(formatCaptureProgress(10, 130.0, 120.0, 1.0, -4.0), "frame 10  100.0%     1.0 fps  0:00 left");
}

TEST(CaptureProgress, InPlaceOnATerminalPlainLinesElsewhere) {
    const ProgressPace terminal = progressPace(true);
    const ProgressPace log = progressPace(false);
    EXPECT_TRUE(terminal.inPlace);
    EXPECT_FALSE(log.inPlace);
    EXPECT_LE(terminal.interval.count(), 1000);
    // A log gets a line every few seconds, not a screenful per minute.
    EXPECT_GE(log.interval.count(), 2000);
    EXPECT_LE(log.interval.count(), 10000);
}

}  // namespace
