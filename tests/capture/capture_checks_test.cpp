// The checks a capture request passes before anything is rendered: times against the show's
// end (191.15 s) and the frame step, and the bound on the frames a capture may render.

#include "capture/capture_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of the table: a stretch, the times to keep (empty for none in particular), the frame
// rate as a fraction, and the expected verdict.
struct TimesCase {
    const char* name;
    double from, to;
    std::vector<double> at;
    long numerator, denominator;
    bool accepted;
};

// GoogleTest finds this by overload and prints the case's name instead of its raw bytes.
void PrintTo(const TimesCase& c, std::ostream* out) { *out << c.name; }

class CaptureTimesCheck : public ::testing::TestWithParam<TimesCase> {};

TEST_P(CaptureTimesCheck, AcceptsWhatCanHoldAFrame) {
    const TimesCase& c = GetParam();
    CaptureOptions o;
    o.from = c.from;
    o.to = c.to;
    o.keepTimes = c.at;
    o.fpsNumerator = c.numerator;
    o.fpsDenominator = c.denominator;
    std::string error;
    EXPECT_EQ(checkCaptureTimes(o, error), c.accepted) << error;
    // A refusal must carry a message, and an accepted request must leave the string empty.
    EXPECT_EQ(error.empty(), c.accepted);
}

constexpr double kNoEnd = std::numeric_limits<double>::infinity();

// The end itself is excluded, and one bad time refuses a whole list, as with 3 and 1e12. A rate of
// 1/10 means a 10 s step, which does not fit into 5 s but does into 15 s.
INSTANTIATE_TEST_SUITE_P(
    Table, CaptureTimesCheck,
    ::testing::Values(TimesCase{"whole_show", 0, kNoEnd, {}, 60, 1, true},
                      TimesCase{"last_moment_before_the_end", 191.1, 191.14, {}, 60, 1, true},
                      TimesCase{"from_at_the_end", 191.15, kNoEnd, {}, 60, 1, false},
                      TimesCase{"from_far_past", 1e12, kNoEnd, {}, 60, 1, false},
                      TimesCase{"to_at_the_end", 0, 191.15, {}, 60, 1, false},
                      TimesCase{"at_zero_keeps_the_first_frame", 0, kNoEnd, {0.0}, 60, 1, true},
                      TimesCase{"at_past_the_end", 0, kNoEnd, {3, 1e12}, 60, 1, false},
                      TimesCase{"one_frame_per_billion_seconds", 0, kNoEnd, {}, 1, 999999999, false},
                      TimesCase{"step_longer_than_the_stretch", 0, 5, {}, 1, 10, false},
                      TimesCase{"step_within_the_stretch", 0, 15, {}, 1, 10, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureFrameLimit, AboveTheFramesOfTheStretchAndFinite) {
    CaptureOptions o;
    o.fpsNumerator = 60000;
    o.fpsDenominator = 1001;
    // At about 59.94 frames a second the whole show comes to 11457.5 frames, so the limit must
    // exceed 11458.
    EXPECT_GT(captureFrameLimit(o), static_cast<long>(std::ceil(191.15 * 60000.0 / 1001.0)));
    o.to = 10.0;
    EXPECT_GT(captureFrameLimit(o), 600);
    // Ten seconds hold about 599.4 frames, so the limit has to follow the shorter stretch instead
    // of staying near the whole show's.
    EXPECT_LT(captureFrameLimit(o), 191 * 60);
}

}  // namespace
