// The render scale and the sizes it gives, what a frame of a given size needs from the driver,
// and the off-screen buffer growing with the picture.

#include "render/render_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "render/pbuffer.h"
#include "render/render_limits.h"
#include "support/gl_fixture.h"

namespace {

// Restores the design scale whatever a test leaves behind.
struct ScaleGuard {
    ~ScaleGuard() { renderScale() = renderScaleOf(1.0); }
};

TEST(RenderScale, LargestPictureThatFitsAFrame) {
    struct Case {
        int frameWidth, frameHeight;
        double s;
        int pictureWidth, pictureHeight;
    };
    const std::vector<Case> cases = {
        {800, 600, 1.0, 800, 600},     {1920, 1080, 1.8, 1440, 1080}, {3840, 2160, 3.6, 2880, 2160},
        {1280, 1024, 1.6, 1280, 960},  {1366, 768, 1.28, 1024, 768},  {320, 240, 0.4, 320, 240},
        {1600, 1200, 2.0, 1600, 1200}, {7680, 4320, 7.2, 5760, 4320}, {1001, 1000, 1.25125, 1001, 751},
    };
    for (const Case& c : cases) {
        const double s = fittingScale(c.frameWidth, c.frameHeight);
        EXPECT_DOUBLE_EQ(s, c.s) << c.frameWidth << "x" << c.frameHeight;
        const RenderScale scale = renderScaleOf(s);
        EXPECT_EQ(scale.pictureWidth, c.pictureWidth) << c.frameWidth << "x" << c.frameHeight;
        EXPECT_EQ(scale.pictureHeight, c.pictureHeight) << c.frameWidth << "x" << c.frameHeight;
        EXPECT_LE(scale.pictureWidth, c.frameWidth);
        EXPECT_LE(scale.pictureHeight, c.frameHeight);
    }
}

TEST(RenderScale, DesignLengthsAtAScale) {
    ScaleGuard guard;
    renderScale() = renderScaleOf(1.0);
    // The design itself: the picture's share of its texture is exactly 800/1024 x 600/1024.
    EXPECT_EQ(scaledPixels(393), 393);
    EXPECT_EQ(screenTextureSide(), 1024);
    EXPECT_EQ(screenShareAcross(), 0.78125);
    EXPECT_EQ(screenShareUp(), 0.5859375);
    // Sizes GL rounds: at the design scale the show's own request goes to GL unchanged.
    EXPECT_EQ(scaledSize(GlSize{1.5, 1.0}), 1.5f);
    EXPECT_EQ(scaledSize(GlSize{1.5, 2.0}), 1.5f);

    renderScale() = renderScaleOf(1.8);
    EXPECT_EQ(scaledPixels(100), 180);
    EXPECT_EQ(scaledPixels(493), 887);  // 887.4
    EXPECT_EQ(scaledPixels(512), 922);  // 921.6
    EXPECT_EQ(screenTextureSide(), 1843);
    EXPECT_NEAR(screenShareAcross(), 0.78125, 0.5 / 1843);
    EXPECT_NEAR(screenShareUp(), 0.5859375, 0.5 / 1843);
    // Elsewhere the whole pixels the design draws, times s.
    EXPECT_FLOAT_EQ(scaledSize(GlSize{1.5, 1.0}), 1.8f);
    EXPECT_FLOAT_EQ(scaledSize(GlSize{1.5, 2.0}), 3.6f);
    EXPECT_FLOAT_EQ(scaledSize(GlSize{1.0, 1.0}), 1.8f);
    EXPECT_EQ(scaledPixels(0), 0);
    renderScale() = renderScaleOf(0.4);
    EXPECT_EQ(scaledPixels(1), 1);  // a positive length keeps a pixel
}

TEST(RenderLimits, EachLimitIsNamedWhenAFrameNeedsMore) {
    const GlSizeLimits roomy{16384, 16384, 16384, 16384};
    struct Case {
        GlSizeLimits limits;
        int width, height, supersample;
        const char* named;  // empty: the frame can be made
    };
    const std::vector<Case> cases = {
        {roomy, 1920, 1080, 1, ""},
        {roomy, 3840, 2160, 4, ""},  // an 11520x8640 picture, a 14746 texture
        {roomy, 7680, 4320, 2, ""},
        {roomy, 7680, 4320, 3, "GL_MAX_RENDERBUFFER_SIZE"},  // 17280 wide
        {roomy, 319, 240, 1, "320x240"},
        {roomy, 320, 239, 1, "320x240"},
        {{4096, 16384, 16384, 16384}, 3840, 2160, 1, ""},  // texture side 3686
        {{4096, 16384, 16384, 16384}, 3840, 2160, 2, "GL_MAX_TEXTURE_SIZE"},  // 7373
        {{16384, 16384, 4096, 16384}, 3840, 2160, 2, "GL_MAX_VIEWPORT_DIMS width"},  // 5760
        {{16384, 16384, 8192, 4096}, 3840, 2160, 2, "GL_MAX_VIEWPORT_DIMS height"},  // 4320
        {{16384, 4096, 16384, 16384}, 7680, 4320, 1, "GL_MAX_RENDERBUFFER_SIZE of 4096"},
    };
    for (const Case& c : cases) {
        const std::string problem = renderSizeProblem(c.limits, c.width, c.height, c.supersample);
        const std::string shown = std::to_string(c.width) + "x" + std::to_string(c.height) + " x" +
                                  std::to_string(c.supersample) + ": " + problem;
        if (std::string(c.named).empty()) {
            EXPECT_TRUE(problem.empty()) << shown;
        } else {
            EXPECT_NE(problem.find(c.named), std::string::npos) << shown;
        }
    }
}

using RenderScaleGL = GlTest;

TEST_F(RenderScaleGL, ThisDriverDrawsFullHdAndUltraHdFrames) {
    const GlSizeLimits limits = queryGlSizeLimits();
    EXPECT_GT(limits.maxTexture, 0);
    EXPECT_EQ(renderSizeProblem(limits, 1920, 1080, 1), "");
    EXPECT_EQ(renderSizeProblem(limits, 3840, 2160, 1), "");
}

// Lit pixels of one point (or of one column across a line) drawn white on black at a
// position given in window pixels, read back from the square around it.
int litPixels(GLenum mode, float size, double x, double y) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    if (mode == GL_POINTS) {
        glPointSize(size);
        glBegin(GL_POINTS);
        glVertex2d(x, y);
        glEnd();
    } else {
        glLineWidth(size);
        glBegin(GL_LINES);
        glVertex2d(x - 40, y);
        glVertex2d(x + 40, y);
        glEnd();
    }
    constexpr int kSide = 16;
    std::vector<unsigned char> red(kSide * kSide);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(static_cast<int>(x) - kSide / 2, static_cast<int>(y) - kSide / 2, kSide, kSide, GL_RED,
                 GL_UNSIGNED_BYTE, red.data());
    if (mode == GL_POINTS) return static_cast<int>(std::count(red.begin(), red.end(), 255));
    int rows = 0;
    for (int row = 0; row < kSide; ++row) rows += red[static_cast<size_t>(row) * kSide + kSide / 2] == 255;
    return rows;
}

TEST_F(RenderScaleGL, DesignSizesAreTheWholePixelsThisRendererDraws) {
    ScaleGuard guard;
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, gl_.width, 0, gl_.height, -1, 1);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    struct Case {
        GlSize size;
        GLenum mode;
        int designPixels;  // a point's pixels, or a line's rows: drawn x drawn, or drawn
    };
    const std::vector<Case> cases = {
        {kFractalPointSize, GL_POINTS, 1},
        {kYellowWireWidth, GL_LINES, 2},
        {kBlackWireWidth, GL_LINES, 1},
    };
    // Wherever a vertex falls inside its pixel, the design scale draws the whole pixels the
    // size says, and twice the scale draws twice as many across.
    const double offsets[] = {0.5, 0.1, 0.3, 0.7, 0.9};
    for (const Case& c : cases) {
        for (double dx : offsets)
            for (double dy : offsets) {
                renderScale() = renderScaleOf(1.0);
                const int design = litPixels(c.mode, scaledSize(c.size), 100 + dx, 100 + dy);
                EXPECT_EQ(design, c.designPixels) << c.size.asked << " at " << dx << "," << dy;
                renderScale() = renderScaleOf(2.0);
                const int twice = litPixels(c.mode, scaledSize(c.size), 100 + dx, 100 + dy);
                EXPECT_EQ(twice, c.mode == GL_POINTS ? 4 * c.designPixels : 2 * c.designPixels)
                    << c.size.asked << " at " << dx << "," << dy;
            }
    }
    glPointSize(1);
    glLineWidth(1);
}

TEST_F(RenderScaleGL, OffScreenBufferGrowsWithThePictureAndNeverShrinks) {
    ScaleGuard guard;
    renderScale() = renderScaleOf(1.0);
    Pbuffer buffer;
    createPbuffer(buffer);
    EXPECT_EQ(buffer.target.width, 1024);
    EXPECT_EQ(buffer.target.height, 1024);
    renderScale() = renderScaleOf(1.8);  // 1440x1080
    EXPECT_TRUE(growPbuffer(buffer));
    EXPECT_EQ(buffer.target.width, 1440);
    EXPECT_EQ(buffer.target.height, 1080);
    renderScale() = renderScaleOf(1.0);
    EXPECT_TRUE(growPbuffer(buffer));
    EXPECT_EQ(buffer.target.width, 1440);
    EXPECT_EQ(buffer.target.height, 1080);

    // The grown buffer is complete and drawable to its far corner.
    auto ctx = std::make_unique<RenderContext>();
    usePbuffer(*ctx, buffer, 16);
    glViewport(0, 0, 1440, 1080);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char corner[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(1439, 1079, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    useWindow(*ctx, buffer);
    releasePbuffer(buffer);
}

}  // namespace
