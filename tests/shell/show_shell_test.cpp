// The whole shell in this process, on the virtual clock: start-up, frames, the Escape fade
// and its end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "capture/screen_readback.h"
#include "platform/counter.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "shell/display.h"
#include "shell/fade.h"
#include "shell/frame_loop.h"
#include "shell/window_state.h"
#include "show/effect.h"
#include "support/show_data.h"
#include "support/temp_dir.h"
#include "timing/demo_clock.h"

namespace {

double meanBrightness() {
    std::vector<uint8_t> rgb;
    readScreen(windowState().screen, rgb);
    double sum = 0.0;
    for (uint8_t v : rgb) sum += v;
    return sum / static_cast<double>(rgb.size());
}

TEST(ShowShellGL, EscapeFadesPictureAndSoundAndEnds) {
    TempDir scratch;
    const std::filesystem::path data = showDataFolder(scratch.path() / "data", true);
    const std::filesystem::path startDir = std::filesystem::current_path();
    std::filesystem::current_path(data);
    platform::setDialogsEnabled(false);
    platform::useVirtualCounter(60);
    runMode().capture = true;
    demoClock() = DemoClock{};
    fadeState() = FadeState{};

    ASSERT_TRUE(openDisplay(kShowTitle, kScreenWidth, kScreenHeight, 32, true));
    EXPECT_EQ(demoClock().time, 0.0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));  // the off-screen buffer's set-up turned it off
    // The show opens on black behind its bars: move the demo's own clock to a lit moment.
    effectTable[0]->setTime(20.0);

    for (int frame = 0; frame < 5; ++frame) {
        platform::advanceVirtualCounter(1);
        ASSERT_EQ(updateFrame(), FrameOutcome::Continue);
        checkEscape();
    }
    EXPECT_FALSE(fadeState().fadeStarted);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_NEAR(demoClock().time, 5.0 / 60.0, 0.01);
    const double before = meanBrightness();
    ASSERT_GT(before, 5.0);

    windowState().keys[platform::kKeyEscape] = true;
    checkEscape();
    ASSERT_TRUE(fadeState().fadeStarted);
    EXPECT_EQ(fadeState().fadeStart, demoClock().time);
    windowState().keys[platform::kKeyEscape] = false;

    int frames = 0;
    bool halfwayChecked = false;
    for (;;) {
        platform::advanceVirtualCounter(1);
        const FrameOutcome outcome = updateFrame();
        ++frames;
        if (outcome == FrameOutcome::ShowOver) break;
        ASSERT_LT(frames, 200);
        const FadeLevel level = fadeLevel(demoClock().time, fadeState().fadeStart);
        EXPECT_EQ(platform::soundVolume(), level.volume);
        if (!halfwayChecked && level.f > 0.5) {
            // Every pixel is multiplied by 1 - f; the picture itself changes little meanwhile.
            EXPECT_NEAR(meanBrightness() / before, 1.0 - level.f, 0.1);
            halfwayChecked = true;
        }
        // A second Escape changes nothing.
        windowState().keys[platform::kKeyEscape] = true;
        const double start = fadeState().fadeStart;
        checkEscape();
        EXPECT_EQ(fadeState().fadeStart, start);
        windowState().keys[platform::kKeyEscape] = false;
    }
    EXPECT_TRUE(halfwayChecked);
    // f passes 0.999 after 1.249 s of show time: 75 steps of 1/60 s (the clock still runs
    // a little fast while it settles on the music).
    EXPECT_EQ(frames, 75);
    EXPECT_GT(fadeLevel(demoClock().time, fadeState().fadeStart).f, kFadeEnd);

    endShow();
    EXPECT_EQ(windowState().window, nullptr);
    EXPECT_EQ(platform::soundFrequency(), 0);
    closeDisplay();  // a second teardown does no harm

    platform::useRealCounter();
    runMode() = RunMode{};
    std::filesystem::current_path(startDir);
}

}  // namespace
