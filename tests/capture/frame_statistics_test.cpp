/*
 * Checks that percentile() sorts its input, interpolates linearly between neighbouring ranks and
 * gives 0 for an empty list.
 */
#include "capture/frame_statistics.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameStatistics, PercentilesInterpolateBetweenRanks) {
    const std::vector<double> times = {40.0, 10.0, 30.0, 20.0, 50.0};
    EXPECT_DOUBLE_EQ(percentile(times, 50.0), 30.0);
    EXPECT_DOUBLE_EQ(percentile(times, 0.0), 10.0);
    EXPECT_DOUBLE_EQ(percentile(times, 100.0), 50.0);
    // Rank 0.95 * (5 - 1) = 3.8, so 40 + 0.8 * (50 - 40) = 48.
    EXPECT_DOUBLE_EQ(percentile(times, 95.0), 48.0);
    EXPECT_DOUBLE_EQ(percentile({1.0, 2.0}, 50.0), 1.5);
    EXPECT_DOUBLE_EQ(percentile({7.0}, 95.0), 7.0);
    EXPECT_DOUBLE_EQ(percentile({}, 50.0), 0.0);
}

}  // namespace
