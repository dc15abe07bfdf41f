// The time-driven tables of the composition, the overlays and the shadowed pass.

#include <gtest/gtest.h>

#include <cmath>

#include "show/overlays.h"
#include "show/shadowed_pass.h"
#include "show/window_composition.h"

namespace {

// A show time and the colour expected at it.
struct TintCase {
    double T;
    double r, g, b;
};

TEST(GlowTint, WindowsWithOpenBounds) {
    // The rows at 76, 99, 124, 153 and 174 sit on window bounds and expect the base colour (0.28,
    // 0.32, 0.45). The row at 184 is 70 % of the way from the base to the colour at 200: red is
    // 0.28 + 0.7 · 0.14 = 0.378.
    const TintCase cases[] = {
        {0, 0.28, 0.32, 0.45},    {76, 0.28, 0.32, 0.45},   {81, 0.35, 0.3, 0.35},    {90, 0.42, 0.3, 0.25},
        {99, 0.28, 0.32, 0.45},   {109, 0.28, 0.37, 0.355}, {124, 0.28, 0.32, 0.45},  {134, 0.26, 0.33, 0.505},
        {153, 0.28, 0.32, 0.45},  {174, 0.28, 0.32, 0.45},  {184, 0.378, 0.236, 0.296}, {200, 0.42, 0.2, 0.23},
    };
    for (const TintCase& c : cases) {
        const GlowTint t = glowTint(c.T);
        EXPECT_NEAR(t.r, c.r, 1e-12) << c.T;
        EXPECT_NEAR(t.g, c.g, 1e-12) << c.T;
        EXPECT_NEAR(t.b, c.b, 1e-12) << c.T;
    }
}

TEST(DisplacementWeight, FallsAfter45AndReturnsAfter142) {
    EXPECT_DOUBLE_EQ(displacementWeight(0), 0.25);
    EXPECT_DOUBLE_EQ(displacementWeight(45), 0.25);
    // The fall is 0.025 a second from 45, so 54.55 gives 0.25 - 0.025 · 9.55 = 0.01125. The checks
    // against 0.01 pin when the weight crosses that level, once falling and once rising.
    EXPECT_NEAR(displacementWeight(50), 0.125, 1e-12);
    EXPECT_NEAR(displacementWeight(54.55), 0.01125, 1e-12);
    EXPECT_LT(displacementWeight(54.65), 0.01);
    EXPECT_DOUBLE_EQ(displacementWeight(100), 0.0);
    EXPECT_LT(displacementWeight(143.85), 0.01);
    EXPECT_GE(displacementWeight(143.9), 0.01);
    EXPECT_NEAR(displacementWeight(200), 0.104, 1e-12);
}

TEST(Overlays, LogoRisesHoldsAndFades) {
    EXPECT_EQ(logoStrength(31.7), 0.0);
    // 0.252 is 0.14 times the 1.8 s since 31.7, giving about 0.854. The same curve would reach
    // about 1.13 at 34.5, where exactly 1 is expected.
    EXPECT_NEAR(logoStrength(33.5), 1.2 * std::sin(3.14159265358979323846 * 0.252), 1e-9);
    EXPECT_DOUBLE_EQ(logoStrength(34.5), 1.0);
    EXPECT_DOUBLE_EQ(logoStrength(35.3), 1.0);
    EXPECT_GT(logoStrength(38.0), 0.01);
    EXPECT_LT(logoStrength(38.6), 0.01);
    EXPECT_LT(logoStrength(40), 1e-12);
}

TEST(Overlays, BarsOpenLikeAnEyelidAndCloseAtTheEnd) {
    EXPECT_DOUBLE_EQ(openingBarOffset(0), -1.8);
    EXPECT_NEAR(openingBarOffset(6), 0.4 - 2.2 / 19, 1e-12);
    EXPECT_DOUBLE_EQ(closingBarOffset(192.8), 0.4);
    // Halfway through the five seconds from 192.8 the bar has covered only a sixteenth of its 2.2
    // travel, so it starts slowly and ends fast.
    EXPECT_NEAR(closingBarOffset(195.3), 0.4 - 2.2 / 16, 1e-12);
    EXPECT_DOUBLE_EQ(closingBarOffset(197.8), -1.8);
    EXPECT_DOUBLE_EQ(closingBarOffset(210), -1.8);
}

// The inputs come first, then the expected size. Both tests below share it, but the two functions
// take display mode and output width in opposite order, and swapped ints would still compile.
struct SizeCase {
    int displayMode;
    int outputWidth;
    int width, height;
};

TEST(ShadowedPass, ViewportByDisplayModeAndWidth) {
    // Mode -1 leaves the choice to the width. Mode 2 at width 640 shows the mode winning over the
    // width, and the square results take the output width as their side.
    const SizeCase cases[] = {{-1, 640, 640, 480}, {-1, 800, 800, 600}, {-1, 512, 512, 512}, {0, 512, 512, 512},
                              {2, 600, 600, 600},  {1, 800, 640, 480},  {2, 800, 800, 600},  {3, 1024, 320, 240},
                              {2, 640, 800, 600}};
    for (const SizeCase& c : cases) {
        const PixelSize size = shadowedPassViewport(c.displayMode, c.outputWidth);
        EXPECT_EQ(size.width, c.width) << c.displayMode << " " << c.outputWidth;
        EXPECT_EQ(size.height, c.height) << c.displayMode << " " << c.outputWidth;
    }
}

TEST(ShadowedPass, CopySizeByWidthAndDisplayMode) {
    // Here mode 3 gives 320x240 at width 800 but a 640 square at width 640, and mode 2 has no
    // effect at width 512.
    const SizeCase cases[] = {{-1, 640, 640, 480}, {1, 640, 640, 480}, {2, 640, 800, 600}, {3, 640, 640, 640},
                              {-1, 800, 800, 600}, {2, 800, 800, 600}, {1, 800, 640, 480}, {3, 800, 320, 240},
                              {2, 512, 512, 512}};
    for (const SizeCase& c : cases) {
        const PixelSize size = shadowedPassCopySize(c.outputWidth, c.displayMode);
        EXPECT_EQ(size.width, c.width) << c.displayMode << " " << c.outputWidth;
        EXPECT_EQ(size.height, c.height) << c.displayMode << " " << c.outputWidth;
    }
}

}  // namespace
