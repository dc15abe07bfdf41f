// The fractal: its maps drift every frame by the frame step, it draws only strictly inside
// (124, 153), and its density grows from a fifth at T = 124.

#include <cmath>

#include "math/random.h"
#include "math/scalar.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_test_support.h"

namespace {

using namespace scenes_test;
using FractalGL = SceneTest;

GLuint fractalFrame(MainDemo& demo, RenderContext& ctx, double T) {
    return countPrimitives([&] {
        scenes::updateFractalMaps(demo, ctx, T);
        scenes::drawFractalPoints(demo, ctx, T);
        scenes::drawFractalGlow(demo, ctx, T);
    });
}

// The angles the demo object starts the show with.
void seedAngles(MainDemo& demo) {
    reseedRandom(54540);
    for (double& angle : demo.ifsAngles) angle = random01() * 2 * kPi;
}

TEST_F(FractalGL, DrawsNothingAtTheWindowEdgesButItsAnglesStillDrift) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    seedAngles(*demo);
    ctx->frameDt = 0.02;

    double before[68];
    std::copy(std::begin(demo->ifsAngles), std::end(demo->ifsAngles), before);
    EXPECT_EQ(fractalFrame(*demo, *ctx, 124.0), 0u);
    double step[18];
    bool anyMoved = false;
    for (int i = 0; i < 18; ++i) {
        step[i] = demo->ifsAngles[i] - before[i];
        EXPECT_LE(std::fabs(step[i]), 0.6 * 0.02 + 1e-12) << i;
        anyMoved = anyMoved || step[i] != 0.0;
    }
    EXPECT_TRUE(anyMoved);
    for (int i = 18; i < 68; ++i) EXPECT_EQ(demo->ifsAngles[i], before[i]) << "only the first 18 drift";

    // The same drift again at the other edge: each angle has its own constant rate.
    std::copy(std::begin(demo->ifsAngles), std::end(demo->ifsAngles), before);
    EXPECT_EQ(fractalFrame(*demo, *ctx, 153.0), 0u);
    for (int i = 0; i < 18; ++i) EXPECT_NEAR(demo->ifsAngles[i] - before[i], step[i], 1e-12) << i;

    // A paused clock holds the fractal still.
    ctx->frameDt = 0.0;
    std::copy(std::begin(demo->ifsAngles), std::end(demo->ifsAngles), before);
    fractalFrame(*demo, *ctx, 140.0);
    for (int i = 0; i < 68; ++i) EXPECT_EQ(demo->ifsAngles[i], before[i]);
}

TEST_F(FractalGL, PointsAndSpritesFollowTheDensity) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    seedAngles(*demo);
    // At T = 124.5 the density is 0.2016: 7660 points (i = 1 … while i < 7660.8) and
    // 5 sprites (i = 1, 1491, … while i < 6451.2).
    EXPECT_EQ(fractalFrame(*demo, *ctx, 124.5), 7660u + 5u);
    // Full density: 37 999 points and 22 sprites.
    EXPECT_EQ(fractalFrame(*demo, *ctx, 140.0), 37999u + 22u);
}

TEST_F(FractalGL, CloudHangsInViewAndGlows) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    seedAngles(*demo);
    // The camera of the third part at T = 130 (the last matching row of the track).
    const double T = 130, s = 0.01 * (T - 124);
    gluLookAt(0, 10 * s - 3.5, -0.3, std::sin(0.4 * T), std::cos(0.54 * T) + 4, std::sin(0.5 * T) - (s + 1.3), 0, 0, 1);
    fractalFrame(*demo, *ctx, T);
    const std::vector<uint8_t> frame = readRgb(0, 0, 800, 600);
    EXPECT_GT(maxByte(frame), 100) << "additive points build up a bright cloud";
}

}  // namespace
