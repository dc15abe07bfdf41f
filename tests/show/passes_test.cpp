// The glow feedback pass and the shadowed main-scene pass, on textures read back with
// glGetTexImage.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/pbuffer.h"
#include "render/render_context.h"
#include "show/frame_composition.h"
#include "show/shadowed_pass.h"
#include "support/gl_fixture.h"

namespace {

// Fills texture slots with flat colours, runs a pass and compares single texels of the result with
// values worked out by hand. Each test calls useWindow after a pass and before slotPixels, so the
// read-back happens in the window's context. The context and the off-screen buffer are shared by
// the suite, and slot numbers are reused, so a test refills the slots it reads. The scene callback
// reports through the global gSceneState.
constexpr int kSource = 10;
constexpr int kDestination = 11;
constexpr int kOutput = 12;

class PassesGL : public GlTest {
protected:
    static void SetUpTestSuite() {
        GlTest::SetUpTestSuite();
        if (!gl_.context) return;
        ctx_ = std::make_unique<RenderContext>();
        createPbuffer(target_);
    }
    static void TearDownTestSuite() {
        // The buffer was never created if setup returned early for lack of a GL context.
        if (target_.exists()) releasePbuffer(target_);
        ctx_.reset();
        GlTest::TearDownTestSuite();
    }

    // A size x size RGB texture of one colour in the slot.
    static void fillSlot(int slot, int size, uint8_t r, uint8_t g, uint8_t b) {
        // Gives the slot its texture name; the glTexImage2D below then replaces the image.
        ctx_->createEmptyTexture(slot, size, size);
        std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 3);
        for (size_t i = 0; i < pixels.size(); i += 3) {
            pixels[i] = r;
            pixels[i + 1] = g;
            pixels[i + 2] = b;
        }
        glBindTexture(GL_TEXTURE_2D, ctx_->textureSlots[slot]);
        // The rows are tightly packed. With the default alignment of 4, a size of 33 would have
        // 99-byte rows that GL steps through as 100.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }

    // The size must match the texture's: glGetTexImage takes no bounds and writes the whole of
    // level 0, so a larger texture would overrun the vector.
    static std::vector<uint8_t> slotPixels(int slot, int size) {
        std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 3);
        glBindTexture(GL_TEXTURE_2D, ctx_->textureSlots[slot]);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static std::unique_ptr<RenderContext> ctx_;
    static Pbuffer target_;
};

std::unique_ptr<RenderContext> PassesGL::ctx_;
Pbuffer PassesGL::target_;

TEST_F(PassesGL, FeedbackBlendsTheSourceOverItsShrunkPreviousResult) {
    useWindow(*ctx_, target_);
    fillSlot(kSource, 128, 255, 255, 255);
    fillSlot(kDestination, 128, 0, 0, 0);
    ctx_->sourceWidth = 512;

    feedbackPass(*ctx_, target_, kSource, kDestination, 128, 0.77);
    useWindow(*ctx_, target_);
    std::vector<uint8_t> once = slotPixels(kDestination, 128);
    const size_t centre = (64 * 128 + 64) * 3;
    // White at weight 0.77 over black gives about 196; the tolerance of 2 absorbs 8-bit rounding.
    EXPECT_NEAR(once[centre], 0.77 * 255, 2);

    feedbackPass(*ctx_, target_, kSource, kDestination, 128, 0.77);
    useWindow(*ctx_, target_);
    std::vector<uint8_t> twice = slotPixels(kDestination, 128);
    // About 196 + 0.23 * 196 = 241. Shrinking the old picture does not matter here, as it is one
    // flat colour around the centre.
    EXPECT_NEAR(twice[centre], 0.77 * 255 + 0.23 * once[centre], 2);
    // The old picture fills 98.6 % of the square: the outermost pixel ring stays the white
    // of the clear, under the blended source.
    EXPECT_EQ(twice[0], 255);
}

// State the scene callback finds, and a full-viewport red square it draws.
struct SceneState {
    GLint viewport[4] = {};
    // These flags and the zero viewport start as the opposite of what the test expects, so a
    // callback that never runs fails each state check.
    GLboolean culling = GL_FALSE;
    GLboolean depthTest = GL_FALSE;
    GLboolean blending = GL_TRUE;
    GLboolean texturing = GL_TRUE;
    int calls = 0;
};
SceneState gSceneState;

void recordingScene(RenderContext&) {
    ++gSceneState.calls;
    // The state is recorded first, because the drawing below changes some of it, the depth test
    // included.
    glGetIntegerv(GL_VIEWPORT, gSceneState.viewport);
    gSceneState.culling = glIsEnabled(GL_CULL_FACE);
    gSceneState.depthTest = glIsEnabled(GL_DEPTH_TEST);
    gSceneState.blending = glIsEnabled(GL_BLEND);
    gSceneState.texturing = glIsEnabled(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    // With both matrices at identity the corners -1 and 1 are the edges of the viewport, whatever
    // camera the pass has set.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    // Counter-clockwise, which is front-facing by GL's default, so the square survives the culling
    // that the pass enables.
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
}

TEST_F(PassesGL, ShadowedPassDrawsTheSceneAt800x600AndCopiesOnlyThat) {
    useWindow(*ctx_, target_);
    fillSlot(kOutput, 1024, 0, 255, 0);
    ctx_->displayMode = 2;
    gSceneState = {};
    const PassCamera camera{Vec3(0, 10, 0), Vec3(0, 0, 0), Vec3(0, 1, 0)};
    // The shadow callback is null, so the output slot can double as the shadow slot.
    renderShadowedPass(*ctx_, target_, nullptr, recordingScene, kOutput, 32, 0, camera, camera, 1, 800, kOutput);
    useWindow(*ctx_, target_);

    EXPECT_EQ(gSceneState.calls, 1);
    EXPECT_EQ(gSceneState.viewport[2], 800);
    EXPECT_EQ(gSceneState.viewport[3], 600);
    EXPECT_TRUE(gSceneState.culling);
    EXPECT_TRUE(gSceneState.depthTest);
    EXPECT_FALSE(gSceneState.blending);
    EXPECT_FALSE(gSceneState.texturing);

    const std::vector<uint8_t> out = slotPixels(kOutput, 1024);
    // Row 0 is the bottom row of the texture, and the result points at the texel's red byte.
    auto at = [&](int x, int y) { return &out[(static_cast<size_t>(y) * 1024 + x) * 3]; };
    EXPECT_EQ(at(0, 0)[0], 255);
    EXPECT_EQ(at(799, 599)[0], 255);
    // Green is gone, so the copy replaced the old content rather than adding to it.
    EXPECT_EQ(at(799, 599)[1], 0);
    // Outside the copied 800x600 corner the texture keeps its old content.
    EXPECT_EQ(at(800, 0)[1], 255);
    // The first row above the copied area, as x = 800 is the first column beside it.
    EXPECT_EQ(at(0, 600)[1], 255);
    EXPECT_EQ(at(1023, 1023)[1], 255);
}

TEST_F(PassesGL, ShadowedPassWithoutCallbacksLeavesTheShadowSlotAlone) {
    useWindow(*ctx_, target_);
    // Three different channel values, so a cleared, overwritten or channel-swapped slot would
    // show.
    fillSlot(kSource, 64, 10, 20, 30);
    const PassCamera camera{Vec3(0, 10, 0), Vec3(0, 0, 0), Vec3(0, 1, 0)};
    renderShadowedPass(*ctx_, target_, nullptr, nullptr, kSource, 32, 0, camera, camera, 1, 800, kOutput);
    useWindow(*ctx_, target_);
    const std::vector<uint8_t> shadow = slotPixels(kSource, 64);
    EXPECT_EQ(shadow[0], 10);
    EXPECT_EQ(shadow[1], 20);
    EXPECT_EQ(shadow[2], 30);
}

}  // namespace
