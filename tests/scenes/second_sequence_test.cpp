// The second scene: drawn only from level 0.001, only inside its 512x335 band, with the
// fluid as a green backdrop, and copied into slot 200.

#include "scenes/scene_test_support.h"

namespace {

using namespace scenes_test;

// Sets up a 512x512 picture whose starting colours give the scene away: blue in the framebuffer
// and red in slot 200. Comparing the two afterwards tells apart pixels that were drawn, pixels
// that were copied and pixels left alone.
class SecondSequenceGL : public SceneTest {
protected:
    void SetUp() override {
        // The base class saves the GL attributes here, so the viewport and clear colour set below
        // are undone by its TearDown.
        SceneTest::SetUp();
        glViewport(0, 0, 512, 512);
        ctx_ = makeContext();
        ctx_->fontListBase = makeTriangleGlyphs();
        ctx_->textureSlots[200] = makeTexture(255, 0, 0, 512);  // red until the scene is copied in
        ctx_->textureSlots[800] = makeTexture(0, 0, 0, 64);
        ctx_->textureSlots[13] = makeTexture(255, 255, 255);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override {
        glDeleteLists(ctx_->fontListBase, 256);
        for (int slot : {200, 800, 13}) glDeleteTextures(1, &ctx_->textureSlots[slot]);
        // Runs last because it also checks glGetError, which then covers the deletions above.
        SceneTest::TearDown();
    }

    // The buffer fits a 512x512 RGB image exactly, so the texture in slot 200 must keep that size.
    std::vector<uint8_t> slot200() const {
        std::vector<uint8_t> pixels(512 * 512 * 3);
        glBindTexture(GL_TEXTURE_2D, ctx_->textureSlots[200]);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static const uint8_t* pixel(const std::vector<uint8_t>& image, int x, int y) {
        return &image[static_cast<size_t>((y * 512 + x) * 3)];
    }

    std::unique_ptr<RenderContext> ctx_;
};

TEST_F(SecondSequenceGL, BelowTheThresholdNothingIsDrawnOrCopied) {
    auto demo = makeDemo(255);
    demo->demoTime = 50;
    const std::vector<uint8_t> before = readRgb(0, 0, 512, 512);
    demo->renderSecondSequence(*ctx_, 0.000999);
    EXPECT_EQ(readRgb(0, 0, 512, 512), before);
    const std::vector<uint8_t> slot = slot200();
    // Red at 255 with blue at 0 means the slot was left alone; a copy of the cleared framebuffer
    // would give 0 and 255.
    for (int y : {0, 200, 511}) {
        const uint8_t* p = pixel(slot, 256, y);
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[2], 0);
    }
}

TEST_F(SecondSequenceGL, DrawsOnlyInsideItsBandAndCopiesItIntoSlot200) {
    auto demo = makeDemo(255);
    demo->demoTime = 50;
    demo->renderSecondSequence(*ctx_, 0.001);
    const std::vector<uint8_t> slot = slot200();
    int blueInBand = 0, otherOutside = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const uint8_t* p = pixel(slot, x, y);
            const bool blue = p[0] == 0 && p[1] == 0 && p[2] == 255;
            // Rows 85 to 419 are the 335 rows of the band. Blue outside it also proves that the
            // copy took in the whole picture, since uncopied rows would still be red.
            if (y >= 85 && y < 420)
                blueInBand += blue;
            else
                otherOutside += !blue;
        }
    EXPECT_EQ(blueInBand, 0);
    EXPECT_EQ(otherOutside, 0);

    // A bright fluid shows as a green backdrop across the band.
    int greenish = 0;
    for (int y = 90; y < 415; y += 8)
        for (int x = 0; x < 512; x += 8) {
            const uint8_t* p = pixel(slot, x, y);
            greenish += p[1] > 150 && p[1] > p[0] + 60 && p[1] > p[2] + 60;
        }
    // The loops sample 41 rows (90, 98, ... 410) by 64 columns, 2624 points, so more than 656 of
    // them must be green.
    EXPECT_GT(greenish, 41 * 64 / 4);
    // The scissor test is off again afterwards.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

}  // namespace
