// The glow disc, the sparks, the vines and the closing wipe, each in its own time window;
// the wipe darkens the whole picture by about T = 183.2.

#include <GL/glu.h>

#include "scenes/scene_blocks.h"
#include "scenes/scene_test_support.h"

namespace {

using namespace scenes_test;
using GlowAndVinesGL = SceneTest;

TEST_F(GlowAndVinesGL, ClosingWipeIsFullyDarkByOneHundredEightyThreePointTwo) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    ctx->textureSlots[101] = makeTexture(255, 255, 255);

    struct Case {
        double T;
        int lo, hi;  // range of the picture's bytes where the shape covers it
    };
    // Framebuffer × (1 − c), c = 0.31·(T − 180), 1 from T ≈ 183.23 on.
    const Case cases[] = {{180.0, 255, 255}, {181.0, 174, 178}, {183.0, 17, 20}, {183.23, 0, 0}, {186.0, 0, 0}};
    for (const Case& c : cases) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        scenes::drawClosingWipe(*demo, *ctx, c.T);
        // The shape slides left from x = 1.1; the right three quarters of the picture, below
        // its top rows, stay covered from T = 180 to 186.
        const std::vector<uint8_t> covered = readRgb(200, 0, 600, 570);
        EXPECT_GE(minByte(covered), c.lo) << "T = " << c.T;
        EXPECT_LE(maxByte(covered), c.hi) << "T = " << c.T;
    }
}

TEST_F(GlowAndVinesGL, SparksFallOnlyAfterOneHundredThirteen) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    const std::pair<double, GLuint> cases[] = {{50, 0}, {113, 0}, {113.01, 800}, {150, 800}, {190, 800}};
    for (const auto& [T, sparks] : cases)
        EXPECT_EQ(countPrimitives([&] { scenes::drawSparkStreaks(*demo, *ctx, T); }), sparks) << "T = " << T;
}

TEST_F(GlowAndVinesGL, VinesSpinOnlyBetweenOneHundredFiftyThreeAndOneHundredSeventySeven) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    ctx->cameraEye = Vec3(0, 2, 0.5);
    // Six ribbons of 400 steps: 399 quads each, each quad two triangles.
    const std::pair<double, GLuint> cases[] = {{153, 0}, {153.5, 6 * 399}, {176.9, 6 * 399}, {177, 0}};
    for (const auto& [T, quads] : cases)
        EXPECT_EQ(countPrimitives([&] { scenes::drawVines(*demo, *ctx, T); }), 2 * quads) << "T = " << T;
}

TEST_F(GlowAndVinesGL, GlowDiscRisesDimsAtOneHundredSixtySevenAndReturns) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    ctx->textureSlots[13] = makeTexture(255, 255, 255);
    auto brightest = [&](double T) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        gluLookAt(0, -3, 0, 0, 4, 0, 0, 0, 1);  // towards the disc, which sits at y = 4
        scenes::drawGlowDisc(*demo, *ctx, T);
        return maxByte(readRgb(0, 0, 800, 600));
    };
    EXPECT_EQ(brightest(19), 0);     // brightness 0 before T = 20
    EXPECT_GT(brightest(100), 200);  // risen to z = 1, full orange
    EXPECT_EQ(brightest(167.5), 0);  // gone dark
    // At 170 pass 0 has brightness 0.46 and pass 1 about 0.21 (red 0.46 + 0.27·0.21).
    EXPECT_NEAR(brightest(170), 255 * (0.46 + 0.27 * 0.2116), 3);
}

}  // namespace
