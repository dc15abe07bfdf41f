#include "platform/frame_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// On the desktop the driver calls the step until it says Stop, then the finish once, and
// returns the finish's status.
TEST(FrameDriver, StepsUntilStopThenFinishes) {
    for (const int frames : {1, 2, 5}) {
        std::vector<char> calls;
        int stepped = 0;
        const int status = platform::runFrames(
            [&] {
                calls.push_back('s');
                return ++stepped < frames ? platform::FrameStep::Continue : platform::FrameStep::Stop;
            },
            [&] {
                calls.push_back('f');
                return 40 + frames;
            });
        EXPECT_EQ(status, 40 + frames);
        std::vector<char> expected(static_cast<size_t>(frames), 's');
        expected.push_back('f');
        EXPECT_EQ(calls, expected);
    }
}

}  // namespace
