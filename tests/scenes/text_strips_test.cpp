// Text strips and name plates on the fluid: the plates glow only where the fluid image is
// bright, the wide strips brighten what lies below them, and each family keeps its window.

#include "scenes/scene_blocks.h"
#include "scenes/scene_test_support.h"

namespace {

using namespace scenes_test;
using TextStripsGL = SceneTest;

void whiteSlots(RenderContext& ctx, std::initializer_list<int> slots) {
    const GLuint white = makeTexture(255, 255, 255);
    for (int slot : slots) ctx.textureSlots[slot] = white;
}

TEST_F(TextStripsGL, NamePlatesAreBlackOnAnEmptyFluidAndGlowOnABrightOne) {
    auto ctx = makeContext();
    whiteSlots(*ctx, {70, 71, 72});
    lookStraightDown();

    auto dark = makeDemo(0);
    // Three plates of 80 segments, each segment two triangles.
    EXPECT_EQ(countPrimitives([&] { scenes::drawNamePlates(*dark, *ctx, 45); }), 2u * 3u * 80u);
    EXPECT_EQ(maxByte(readRgb(0, 0, 800, 600)), 0);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    auto bright = makeDemo(255);
    scenes::drawNamePlates(*bright, *ctx, 45);
    EXPECT_GT(maxByte(readRgb(0, 0, 800, 600)), 100);
}

TEST_F(TextStripsGL, LighteningStripsOnlyBrightenWhatLiesBelow) {
    auto demo = makeDemo(0);
    auto ctx = makeContext();
    whiteSlots(*ctx, {50});
    lookStraightDown();
    glClearColor(0.25f, 0.25f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const std::vector<uint8_t> before = readRgb(0, 0, 800, 600);

    scenes::drawLighteningStrips(*demo, *ctx, 50);
    const std::vector<uint8_t> after = readRgb(0, 0, 800, 600);
    EXPECT_GE(minByte(after), minByte(before));
    // Each overlapping strip doubles what lies below it (a white texture at full strength).
    EXPECT_GE(maxByte(after), 2 * maxByte(before) - 1);
}

struct WindowCase {
    double T;
    GLuint lightening, additive, plates;  // segments (quads) issued by blocks 12, 13 and 14
};

TEST_F(TextStripsGL, EachFamilyDrawsInItsOwnWindow) {
    auto demo = makeDemo(0);
    auto ctx = makeContext();
    const WindowCase cases[] = {
        {10.0, 0, 0, 0},           {10.05, 0, 15 * 70, 0},   {11, 8 * 30, 15 * 70, 0},  {38.5, 240, 1050, 240},
        {52.4, 240, 1050, 0},      {82.9, 240, 1050, 0},    {83.1, 240, 0, 0},         {99, 240, 0, 0},
        {99.1, 0, 0, 0},
    };
    for (const WindowCase& c : cases) {
        // Each segment is drawn as two triangles.
        EXPECT_EQ(countPrimitives([&] { scenes::drawLighteningStrips(*demo, *ctx, c.T); }), 2 * c.lightening) << c.T;
        EXPECT_EQ(countPrimitives([&] { scenes::drawAdditiveStrips(*demo, *ctx, c.T); }), 2 * c.additive) << c.T;
        EXPECT_EQ(countPrimitives([&] { scenes::drawNamePlates(*demo, *ctx, c.T); }), 2 * c.plates) << c.T;
    }
}

}  // namespace
