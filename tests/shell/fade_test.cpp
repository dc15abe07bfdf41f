/*
 * Pins down the numbers that close the show: the end-of-show comparison, the fade's level over
 * time, and the darkening drawn over a finished frame. The first two are pure arithmetic and need
 * no GL context; the darkening is read back from real pixels.
 */
#include "shell/fade.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>

#include "support/gl_fixture.h"

namespace {

TEST(EndOfShow, ComparedWithTheSinglePrecisionEnd) {
    EXPECT_EQ(kEndTime, 191.14999389648438);
    EXPECT_FALSE(showTimeIsUp(191.14999389648438));
    // The very next double already counts as over, so the comparison is strict: the end time
    // itself still belongs to the show.
    EXPECT_TRUE(showTimeIsUp(std::nextafter(191.14999389648438, 200.0)));
    EXPECT_TRUE(showTimeIsUp(191.15));  // the double 191.15 lies above the float
    EXPECT_FALSE(showTimeIsUp(191.1499));
}

TEST(Fade, VolumeDarkeningAndEnd) {
    EXPECT_EQ(kFadeRate, 0.800000011920929);
    EXPECT_EQ(kFadeEnd, 0.9990000128746033);
    struct Case {
        double elapsed;
        double f;
        int volume;
        bool finished;
    };
    const Case cases[] = {
        {0.0, 0.0, 255, false},
        {-1.0, 0.0, 255, false},  // clamped at 0
        {0.5, 0.5 * 0.800000011920929, 152, false},  // 255 - 102.0000015 = 152.99..., truncated
        {0.625, 0.625 * 0.800000011920929, 127, false},
        {1.24, 1.24 * 0.800000011920929, 2, false},
        {1.248, 1.248 * 0.800000011920929, 0, false},  // f = 0.9984: silent, not yet finished
        {1.249, 1.249 * 0.800000011920929, 0, true},   // f just past 0.999
        {3.0, 1.0, 0, true},
    };
    for (const Case& c : cases) {
        // Starting at 100 rather than 0 proves the start is subtracted; that sum rounds slightly,
        // hence the 1e-12 tolerance on f.
        const FadeLevel level = fadeLevel(100.0 + c.elapsed, 100.0);
        EXPECT_NEAR(level.f, c.f, 1e-12) << c.elapsed;
        EXPECT_EQ(level.volume, c.volume) << c.elapsed;
        EXPECT_EQ(level.finished, c.finished) << c.elapsed;
    }
}

using FadeGL = GlTest;

// The darkening multiplies every pixel by 1 - f, whatever state and matrices were set.
TEST_F(FadeGL, DarkensEveryPixelByOneMinusF) {
    // A perspective view and a 30 degree tilt would misplace a quad drawn through them, leaving
    // some of the sampled pixels undarkened.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(75.0, 1.0, 1.5, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(30.0, 1.0, 0.0, 0.0);
    glDisable(GL_DEPTH_TEST);
    glClearColor(1.0f, 0.5f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    darkenFrame(0.25);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));  // state restored
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[5], std::cos(30.0 * M_PI / 180.0), 1e-6);  // matrix restored

    // Opposite corners, the centre and a point near the upper left, as rows count from the bottom.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{799, 599}, std::pair{400, 300}, std::pair{10, 590}}) {
        unsigned char p[4];
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        EXPECT_NEAR(p[0], 255 * 0.75, 1.5) << x << "," << y;
        EXPECT_NEAR(p[1], 128 * 0.75, 1.5);
        EXPECT_NEAR(p[2], 51 * 0.75, 1.5);
    }
    glDisable(GL_TEXTURE_2D);
}

}  // namespace
