// The show in a window (SDL's offscreen driver, a real Mesa context): at the native render
// scale the picture is drawn at the largest 4:3 size the window's drawable holds and shown
// pixel for pixel, centred, with black around it; on a software renderer the default stays
// the 800x600 picture, scaled to the window. Read back from the window's own framebuffer.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "capture/screen_readback.h"
#include "platform/gl_entry_points.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/render_scale.h"
#include "shell/command_line.h"
#include "shell/display.h"
#include "shell/fade.h"
#include "shell/frame_loop.h"
#include "shell/window_state.h"
#include "show/effect.h"
#include "support/show_data.h"
#include "support/temp_dir.h"
#include "timing/demo_clock.h"

namespace {

namespace fs = std::filesystem;

struct WindowCase {
    int width, height;          // of the window
    double renderScaleAsked;    // as --render-scale gives it
    platform::PresentRect picture;  // where the picture lands, from the lower left
    int pictureWidth, pictureHeight;  // the size it is drawn at
};

void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << (c.renderScaleAsked < 0 ? " native" : " default");
}

// The window's framebuffer, rows from the top, RGB.
std::vector<uint8_t> readWindow(int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<uint8_t> flipped(rgb.size());
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(y) * row, rgb.data() + static_cast<size_t>(height - 1 - y) * row,
                    row);
    fbo::bindFramebuffer(GL_FRAMEBUFFER, windowState().screen.framebuffer);
    return flipped;
}

class WindowRenderSizeGL : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowRenderSizeGL, PictureDrawnAtItsSizeAndPresentedCentred) {
    const WindowCase& c = GetParam();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    const fs::path startDir = fs::current_path();
    fs::current_path(data);
    platform::setDialogsEnabled(false);
    runMode() = RunMode{};
    runMode().noSound = true;
    demoClock() = DemoClock{};
    fadeState() = FadeState{};
    runMode().renderScaleAsked = c.renderScaleAsked;

    ASSERT_TRUE(openDisplay(kShowTitle, c.width, c.height, 32, false));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool software = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
    if (c.renderScaleAsked == 0.0 && !software) {
        endShow();
        fs::current_path(startDir);
        runMode() = RunMode{};
        renderScale() = renderScaleOf(1.0);
        GTEST_SKIP() << "the default on a hardware renderer is the native size, checked above";
    }
    int drawableWidth = 0, drawableHeight = 0;
    platform::drawableSize(windowState().window, drawableWidth, drawableHeight);
    ASSERT_EQ(drawableWidth, c.width);
    ASSERT_EQ(drawableHeight, c.height);
    EXPECT_EQ(windowState().screen.width, c.pictureWidth);
    EXPECT_EQ(windowState().screen.height, c.pictureHeight);
    EXPECT_EQ(renderScale().pictureWidth, c.pictureWidth);

    effectTable[0]->setTime(25.0);  // the ground with its text strips, well lit
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(updateFrame(), FrameOutcome::Continue);
        presentFrame();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<uint8_t> picture;
    readScreen(windowState().screen, picture);
    const std::vector<uint8_t> window = readWindow(c.width, c.height);

    // An unchanged drawable keeps the picture; a new scale makes everything of the picture's
    // size again (screen picture, off-screen buffer, picture textures) and the next frame
    // draws at it without a GL error.
    followWindowSize();
    EXPECT_EQ(windowState().screen.width, c.pictureWidth);
    ASSERT_TRUE(applyRenderScale(2.0));
    EXPECT_EQ(windowState().screen.width, 1600);
    EXPECT_EQ(windowState().screen.height, 1200);
    ASSERT_EQ(updateFrame(), FrameOutcome::Continue);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<uint8_t> larger;
    readScreen(windowState().screen, larger);
    long lit = 0;
    for (size_t i = 0; i + 2 < larger.size(); i += 3) lit += larger[i] + larger[i + 1] + larger[i + 2] > 60;
    EXPECT_GT(lit, 1600L * 1200 / 4);
    endShow();
    fs::current_path(startDir);
    runMode() = RunMode{};
    renderScale() = renderScaleOf(1.0);

    // Rows from the top: the rectangle's top row is height - (y + h).
    const platform::PresentRect& r = c.picture;
    const int top = c.height - (r.y + r.height);
    long blackOutside = 0, outside = 0, sameInside = 0, litInside = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const uint8_t* p = window.data() + (static_cast<size_t>(y) * c.width + x) * 3;
            const bool inside = x >= r.x && x < r.x + r.width && y >= top && y < top + r.height;
            if (!inside) {
                ++outside;
                blackOutside += p[0] == 0 && p[1] == 0 && p[2] == 0;
                continue;
            }
            litInside += p[0] + p[1] + p[2] > 60;
            if (r.width == c.pictureWidth) {
                const uint8_t* q = picture.data() + (static_cast<size_t>(y - top) * c.pictureWidth + x - r.x) * 3;
                sameInside += std::memcmp(p, q, 3) == 0;
            }
        }
    EXPECT_EQ(blackOutside, outside);
    EXPECT_GT(litInside, static_cast<long>(r.width) * r.height / 4) << "the picture is missing";
    // Drawn at the presented size: shown pixel for pixel, never resampled.
    if (r.width == c.pictureWidth) {
        EXPECT_EQ(sameInside, static_cast<long>(r.width) * r.height);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowRenderSizeGL,
    ::testing::Values(WindowCase{1280, 960, kNativeRenderScale, {0, 0, 1280, 960}, 1280, 960},
                      WindowCase{1920, 1080, kNativeRenderScale, {240, 0, 1440, 1080}, 1440, 1080},
                      // Mesa's software renderer here: the 800x600 picture, scaled to fit.
                      WindowCase{1920, 1080, 0.0, {240, 0, 1440, 1080}, 800, 600},
                      // A laptop's 1366x768: 1024x768 (4:3 of 768 rows) at x = (1366 - 1024) / 2,
                      // the 800x600 picture scaled by 1.28 with no light on the 171 columns beside it.
                      WindowCase{1366, 768, 0.0, {171, 0, 1024, 768}, 800, 600},
                      WindowCase{1366, 768, kNativeRenderScale, {171, 0, 1024, 768}, 1024, 768}));

}  // namespace
