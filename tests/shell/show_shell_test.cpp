// The whole shell in this process, on the virtual clock: start-up, frames, the Escape fade
// and its end.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "audio/music.h"
#include "audio/sound.h"
#include "capture/screen_readback.h"
#include "common/frame_input.h"
#include "platform/counter.h"
#include "platform/message_box.h"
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
        EXPECT_EQ(audio::soundVolume(), level.volume);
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
    EXPECT_EQ(audio::soundFrequency(), 0);
    closeDisplay();  // a second teardown does no harm

    platform::useRealCounter();
    runMode() = RunMode{};
    std::filesystem::current_path(startDir);
}

// Stands in for the demo object in effect table entry 0 and keeps what render was given.
class WatchingEffect final : public Effect {
public:
    void setTime(const double&) override {}
    void render(double&, Pbuffer&, RenderContext&, FrameInput& input) override {
        ++frames;
        mouseX = input.mouseX;
        mouseY = input.mouseY;
    }
    void reserved1() override {}
    void init(RenderContext&) override {}
    void reserved2() override {}

    int frames = 0;
    double mouseX = -1, mouseY = -1;
};

TEST(ShowShellGL, RenderSeesNoSidewaysCursorAndTheShowEndsOnTimeEvenWhileFading) {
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
    Effect* const demo = effectTable[0];
    WatchingEffect watching;
    effectTable[0] = &watching;

    // Offline the cursor rests at the picture's centre, which is off the centre of the
    // full-screen mode's 640x480 reference: both offsets are (400 - 320) * 0.028125 = 2.25
    // and (300 - 240) * 0.0375 = 2.25. The effect sees the sideways offset as 0.
    platform::advanceVirtualCounter(1);
    ASSERT_EQ(updateFrame(), FrameOutcome::Continue);
    EXPECT_EQ(watching.frames, 1);
    EXPECT_EQ(watching.mouseX, 0.0);
    EXPECT_DOUBLE_EQ(watching.mouseY, 2.25);
    EXPECT_DOUBLE_EQ(frameInput().mouseX, 2.25);  // restored after render
    EXPECT_DOUBLE_EQ(frameInput().mouseY, 2.25);

    // A fade just begun, far from its end; the clock is pulled 5 % of the way to the music
    // each frame, so it is set where that pull leaves it just before or just after 191.15.
    fadeState().fadeStarted = true;
    auto frameAt = [&](double target) {
        const double music = static_cast<double>(musicPosition()) / musicFrequency();
        const double step = 1.0 / 60;
        demoClock().time = (target - step * (1 - kSyncGain) - kSyncGain * music) / (1 - kSyncGain);
        fadeState().fadeStart = target - 0.1;
        platform::advanceVirtualCounter(1);
        return updateFrame();
    };
    EXPECT_EQ(frameAt(191.12), FrameOutcome::Continue);
    EXPECT_NEAR(demoClock().time, 191.12, 0.01);
    EXPECT_EQ(frameAt(191.18), FrameOutcome::ShowOver);
    EXPECT_NEAR(demoClock().time, 191.18, 0.01);
    EXPECT_LT(fadeLevel(demoClock().time, fadeState().fadeStart).f, 0.5);

    effectTable[0] = demo;
    endShow();
    platform::useRealCounter();
    runMode() = RunMode{};
    fadeState() = FadeState{};
    std::filesystem::current_path(startDir);
}

}  // namespace
