/*
 * Checks the window side of the shell: cursor offsets, the fit of the picture in a window, closing
 * the display, window events, and the Escape key that starts the fade. Events go straight into
 * windowProc, which records its results in the shared windowState(). The tests then read that
 * state, or ask OpenGL for the viewport and projection that were set. Because windowState() and
 * fadeState() outlive a single test, the Escape test clears what it depends on before it starts.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

#include "platform/window.h"
#include "shell/display.h"
#include "shell/frame_loop.h"
#include "shell/window_proc.h"
#include "shell/window_state.h"
#include "support/gl_fixture.h"

namespace {

TEST(CursorOffsets, FullScreenAndWindowedRows) {
    double x = 0, y = 0;
    cursorOffsets(true, 400, 300, x, y);  // the centre of the 800x600 picture
    // Full screen measures from (320, 240): 80 pixels right and 60 down both give 2.25. Windowed
    // measures from (400, 300), so the corner (800, 0) gives 7 and -7.
    EXPECT_DOUBLE_EQ(x, 2.25);
    EXPECT_DOUBLE_EQ(y, 2.25);
    cursorOffsets(true, 320, 240, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    cursorOffsets(false, 400, 300, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    cursorOffsets(false, 800, 0, x, y);
    EXPECT_DOUBLE_EQ(x, 7.0);
    EXPECT_DOUBLE_EQ(y, -7.0);
}

TEST(Presentation, PictureFitsWithItsAspectKept) {
    struct Case {
        int w, h;
        platform::PresentRect r;
    };
    // At 1920x1080 the height limits the picture to 1440 wide, leaving 240 on each side. At
    // 801x600 the single spare column leaves x at 0, and a window without width gives an empty
    // rectangle.
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},     {1920, 1080, {240, 0, 1440, 1080}}, {1280, 1024, {0, 32, 1280, 960}},
        {400, 300, {0, 0, 400, 300}},     {801, 600, {0, 0, 800, 600}},       {0, 600, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const platform::PresentRect r = platform::fitPicture(800, 600, c.w, c.h);
        EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.r.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.r.height) << c.w << "x" << c.h;
    }
}

TEST(CloseDisplay, SafeWithNothingOpenAndTwice) {
    closeDisplay();
    closeDisplay();
    EXPECT_EQ(windowState().window, nullptr);
    EXPECT_EQ(windowState().windowRC, nullptr);
}

using WindowProcGL = GlTest;

TEST_F(WindowProcGL, ActiveKeysQuitAndResize) {
    WindowState& ws = windowState();
    using platform::WindowEvent;
    using platform::WindowEventType;
    EXPECT_EQ(windowProc(WindowEvent{WindowEventType::Minimised, -1, 0, 0}), WindowProcResult::Handled);
    EXPECT_FALSE(ws.active);
    windowProc(WindowEvent{WindowEventType::Restored, -1, 0, 0});
    EXPECT_TRUE(ws.active);
    windowProc(WindowEvent{WindowEventType::KeyDown, platform::kKeyEscape, 0, 0});
    EXPECT_TRUE(ws.keys[platform::kKeyEscape]);
    windowProc(WindowEvent{WindowEventType::KeyUp, platform::kKeyEscape, 0, 0});
    EXPECT_FALSE(ws.keys[platform::kKeyEscape]);
    EXPECT_EQ(windowProc(WindowEvent{WindowEventType::Quit, -1, 0, 0}), WindowProcResult::Quit);

    // A new window size keeps the 800x600 picture: viewport and projection stay its own.
    glViewport(0, 0, 10, 10);
    // The viewport was 10x10 just before, so the 800x600 read back can only come from this event.
    windowProc(WindowEvent{WindowEventType::Resized, -1, 1920, 1080});
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // Cotangent of half a 45 degree field of view, about 2.414. OpenGL stores matrices by column,
    // so p[5] is the vertical scale and p[0] the same divided by the aspect.
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    EXPECT_NEAR(p[5], f, 1e-5);
    EXPECT_NEAR(p[0], f / (800.0 / 600.0), 1e-5);
}

// Press and release both handled before the frame looks at the keys: the tap still starts
// the fade, once; a frame with no new press does not start it.
TEST(EscapeKey, TapBetweenTwoFramesStartsTheFade) {
    using platform::WindowEvent;
    using platform::WindowEventType;
    WindowState& ws = windowState();
    fadeState() = FadeState{};
    // An Escape press sent by an earlier test could still be latched here.
    ws.escapeWentDown = false;
    checkEscape();
    EXPECT_FALSE(fadeState().fadeStarted);

    windowProc(WindowEvent{WindowEventType::KeyDown, platform::kKeyEscape, 0, 0});
    windowProc(WindowEvent{WindowEventType::KeyUp, platform::kKeyEscape, 0, 0});
    // The key table already reads released, so only the latch can tell checkEscape about the tap.
    EXPECT_FALSE(ws.keys[platform::kKeyEscape]);
    checkEscape();
    EXPECT_TRUE(fadeState().fadeStarted);
    // checkEscape uses up the latch, so one tap cannot start a second fade.
    EXPECT_FALSE(ws.escapeWentDown);

    // Another key's tap is not Escape.
    fadeState() = FadeState{};
    windowProc(WindowEvent{WindowEventType::KeyDown, 'A', 0, 0});
    windowProc(WindowEvent{WindowEventType::KeyUp, 'A', 0, 0});
    checkEscape();
    EXPECT_FALSE(fadeState().fadeStarted);
}

TEST_F(WindowProcGL, ZeroHeightCountsAsOne) {
    // A height of zero would otherwise be the divisor of the aspect ratio.
    resizeView(640, 0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[3], 1);
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    EXPECT_NEAR(p[0], f / 640.0, 1e-9);  // aspect 640 / 1
    // The near plane is the single-precision 0.1.
    const double n = static_cast<double>(0.1f), fa = 100.0;
    EXPECT_NEAR(p[14], 2 * fa * n / (n - fa), 1e-7);
    // Leaves an 800x600 view in place instead of the 640x1 one.
    resizeView(800, 600);
}

}  // namespace
