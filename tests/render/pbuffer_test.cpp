/*
 * Creates an off-screen buffer beside the window on a real GL, then checks the state this leaves,
 * texture sharing, drawing and clearing confined to a corner, and the projection loaded on each
 * switch. The fixture makes the buffer anew for each test. Tests that draw into it call usePbuffer
 * first, read pixels back while the buffer is still current, and finish with useWindow so the
 * window's context is current at tear-down.
 */
#include "render/pbuffer.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/gl_entry_points.h"
#include "platform/window.h"
#include "render/draw/fixed_backend.h"
#include "support/gl_fixture.h"

namespace {

class PbufferGL : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ctx_ = std::make_unique<RenderContext>();
        // Must come before createPbuffer: the first test expects depth testing off, which proves
        // something only if it was on beforehand.
        glEnable(GL_DEPTH_TEST);  // as the initial GL state leaves it
        createPbuffer(buffer_);
    }
    void TearDown() override { releasePbuffer(buffer_); }

    // With both matrices at identity the rectangle from -1 to 1 covers exactly the current
    // viewport, so the size given to usePbuffer decides what is painted. It replaces the
    // projection and leaves depth testing off.
    static void fill(float r, float g, float b) {
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(r, g, b);
        glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
    }

    // Reads from whichever context is current, counting from the lower left corner, so call it
    // before useWindow.
    static std::vector<unsigned char> pixel(int x, int y) {
        std::vector<unsigned char> p(4);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }

    std::unique_ptr<RenderContext> ctx_;
    Pbuffer buffer_;
};

TEST_F(PbufferGL, LeavesTheWindowContextCurrentWithNeutralCopyState) {
    EXPECT_EQ(platform::currentContext(), gl_.context);
    EXPECT_EQ(draw::offscreenWindowContext(buffer_.target), gl_.context);
    EXPECT_NE(draw::offscreenContext(buffer_.target), nullptr);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
    // The projection was multiplied (not replaced) by gluPerspective(65, 4/3, 0.001, 157).
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // Half of 65 degrees is 32.5, whose cotangent is about 1.570; dividing by the aspect 4/3 gives
    // about 1.177 for the horizontal element.
    const double f = 1.0 / std::tan(32.5 * M_PI / 180.0);
    EXPECT_NEAR(p[5], f, 1e-6);
    EXPECT_NEAR(p[0], f * 0.75, 1e-6);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(PbufferGL, WindowTextureDrawnInTheBuffer) {
    // A texture made on the window context after the buffer exists.
    const unsigned char texels[4 * 3] = {200, 40, 90, 200, 40, 90, 200, 40, 90, 200, 40, 90};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A row of two RGB texels is 6 bytes. Under GL's default alignment of 4 the second row would
    // be read from byte 8, running past the 12-byte array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete and the quad would come out untextured.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    usePbuffer(*ctx_, buffer_, kPbufferSize);
    EXPECT_EQ(platform::currentContext(), draw::offscreenContext(buffer_.target));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    // The name was generated under the window's context, so the texels appear here only if the
    // buffer's context shares its textures.
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    const auto p = pixel(1000, 20);  // the buffer really is 1024 wide
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[1], 40);
    EXPECT_EQ(p[2], 90);

    useWindow(*ctx_, buffer_);
    EXPECT_EQ(platform::currentContext(), gl_.context);
    glDeleteTextures(1, &texture);
}

TEST_F(PbufferGL, SmallAreaLeavesTheRestUntouched) {
    usePbuffer(*ctx_, buffer_, kPbufferSize);
    fill(1, 0, 0);
    usePbuffer(*ctx_, buffer_, 128);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 128);
    fill(0, 1, 0);
    // Pixels 0 and 127 are the first and last inside the 128 square; 128 is the first outside and
    // must still be red.
    EXPECT_EQ(pixel(0, 0)[1], 255);
    EXPECT_EQ(pixel(127, 127)[1], 255);
    for (const auto& [x, y] : {std::pair{128, 0}, std::pair{0, 128}, std::pair{128, 128}, std::pair{1023, 1023}}) {
        const auto p = pixel(x, y);
        EXPECT_EQ(p[0], 255) << x << "," << y;
        EXPECT_EQ(p[1], 0) << x << "," << y;
    }
    useWindow(*ctx_, buffer_);
}

TEST_F(PbufferGL, SquareClearStaysInItsCornerAndTurnsTheScissorOff) {
    usePbuffer(*ctx_, buffer_, kPbufferSize);
    fill(1, 0, 0);
    glClearColor(0, 0, 1, 1);
    // glClear ignores the viewport, so only a scissor can confine it to the square; left on, that
    // scissor would also clip later drawing.
    clearPbufferSquare(128, draw::ColorBufferBit);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{127, 127}}) {
        EXPECT_EQ(pixel(x, y)[2], 255) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{128, 0}, std::pair{0, 128}, std::pair{1023, 1023}}) {
        EXPECT_EQ(pixel(x, y)[0], 255) << x << "," << y;
    }
    // With the scissor off again, the next pass draws everywhere.
    fill(0, 1, 0);
    EXPECT_EQ(pixel(1023, 1023)[1], 255);
    useWindow(*ctx_, buffer_);
}

TEST_F(PbufferGL, SwitchesLoadTheSceneProjection) {
    ctx_->fovOffset = 15.0;  // 90 degrees
    ctx_->zNear = 2.0;
    ctx_->zFar = 50.0;
    glViewport(0, 0, 800, 600);
    // Whatever projection was loaded before is replaced, not multiplied.
    auto loadOtherProjection = [] {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-3, 5, -2, 7, 1, 9);
        glMatrixMode(GL_MODELVIEW);
    };
    // A perspective of 90 degrees, aspect 1, near 2, far 50 (column-major as GL returns it).
    auto expectSceneProjection = [](const char* where) {
        GLdouble p[16];
        glGetDoublev(GL_PROJECTION_MATRIX, p);
        // The cotangent of 45 degrees is 1, hence the unit scales; the depth terms are 52 / -48,
        // about -1.083, and 200 / -48, about -4.167.
        const double want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (50.0 + 2.0) / (2.0 - 50.0), -1,
                                 0, 0, 2 * 50.0 * 2.0 / (2.0 - 50.0), 0};
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(p[i], want[i], 1e-6) << where << " element " << i;  // GL keeps floats
    };
    loadOtherProjection();
    usePbuffer(*ctx_, buffer_, 512);
    expectSceneProjection("pbuffer");
    loadOtherProjection();
    useWindow(*ctx_, buffer_);
    expectSceneProjection("window");
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);  // the window's viewport is not changed
}

}  // namespace
