// The drawing layer's words on a real GL context (Mesa), drawn and read back only through the
// layer, against values worked out from what each word means.

#include "render/draw/draw.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "render/draw/draw_backend.h"
#include "render/draw/quad_triangles.h"
#include "render/draw/tessellator.h"
#include "support/gl_fixture.h"

namespace {

using Rgb = std::array<int, 3>;

class DrawLayerGL : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        draw::disable(draw::Cap::Blend);
        draw::disable(draw::Cap::DepthTest);
        draw::disable(draw::Cap::Texture2D);
        draw::disable(draw::Cap::ScissorTest);
        draw::disable(draw::Cap::CullFace);
        draw::viewport(0, 0, 64, 64);
        draw::clearColor(0, 0, 0, 1);
        draw::clearDepth(1.0);
        draw::clear(draw::ColorBufferBit | draw::DepthBufferBit);
    }

    static Rgb pixel(int x, int y) {
        draw::pixelStore(draw::PixelStore::PackAlignment, 1);
        unsigned char p[3] = {0, 0, 0};
        draw::readPixels(x, y, 1, 1, draw::PixelFormat::Rgb, p);
        draw::pixelStore(draw::PixelStore::PackAlignment, 4);
        return {p[0], p[1], p[2]};
    }

    // The square -1..1 at depth z (identity matrices: the whole viewport).
    static void square(float z) {
        draw::begin(draw::Primitive::Quads);
        draw::vertex(-1, -1, z);
        draw::vertex(1, -1, z);
        draw::vertex(1, 1, z);
        draw::vertex(-1, 1, z);
        draw::end();
    }
};

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlack{0, 0, 0};

TEST_F(DrawLayerGL, FixedBackendIsTheDefault) { EXPECT_EQ(&draw::currentBackend(), &draw::fixedBackend()); }

TEST_F(DrawLayerGL, CurrentColourLastsAcrossBeginAndEnd) {
    // Set inside the first list, the colour stays current for the second, which sets none.
    draw::viewport(0, 0, 32, 64);
    draw::begin(draw::Primitive::Quads);
    draw::color(0, 1, 0);
    draw::vertex(-1, -1, 0);
    draw::vertex(1, -1, 0);
    draw::vertex(1, 1, 0);
    draw::vertex(-1, 1, 0);
    draw::end();
    draw::viewport(32, 0, 32, 64);
    square(0);
    EXPECT_EQ(pixel(16, 32), kGreen);
    EXPECT_EQ(pixel(48, 32), kGreen);
}

// A quad whose corners are not coplanar: a and c lie behind a red plane at z = 0, b and d in
// front of it. Where the quad's surface passes the centre depends on the diagonal it is cut
// along: through b and d it is in front there (green), through a and c behind (red).
struct SplitCase {
    const char* name;
    bool asStrip;        // sent as a quad strip's two pairs instead of one quad
    Rgb centre;          // the pixel at the middle of the viewport
};

TEST_F(DrawLayerGL, NonPlanarQuadsAreCutAlongTheDiagonalThroughTheirLastVertex) {
    const draw::QuadCorner a{-1, -1, 0.5f}, b{1, -1, -0.5f}, c{1, 1, 0.5f}, d{-1, 1, -0.5f};
    // A strip's quad k runs first(k), second(k), second(k+1), first(k+1): pairs (a, b), (d, c)
    // give the same quad, whose last vertex is c, so it is cut through a and c.
    const SplitCase cases[] = {{"quad", false, kGreen}, {"strip", true, kRed}};
    for (const SplitCase& split : cases) {
        draw::clear(draw::ColorBufferBit | draw::DepthBufferBit);
        draw::enable(draw::Cap::DepthTest);
        draw::depthFunc(draw::Compare::LessEqual);
        draw::color(1, 0, 0);
        square(0);
        draw::color(0, 1, 0);
        draw::begin(draw::Primitive::Triangles);
        if (split.asStrip) {
            draw::QuadStripAsTriangles strip;
            strip.add(a, b);
            strip.add(d, c);
        } else {
            draw::quadAsTriangles(a, b, c, d);
        }
        draw::end();
        draw::disable(draw::Cap::DepthTest);
        EXPECT_EQ(pixel(32, 32), split.centre) << split.name;
        // Near the corners the surface is at the corner's own depth, whichever the cut.
        EXPECT_EQ(pixel(2, 2), kRed) << split.name << " at a";
        EXPECT_EQ(pixel(61, 2), kGreen) << split.name << " at b";
        EXPECT_EQ(pixel(61, 61), kRed) << split.name << " at c";
        EXPECT_EQ(pixel(2, 61), kGreen) << split.name << " at d";
    }
}

TEST_F(DrawLayerGL, PerspectiveAndLookAtMultiplyTheCurrentMatrix) {
    // gluPerspective(90, 1, 1, 3): f = 1, (far + near) / (near - far) = -2,
    // 2 far near / (near - far) = -3; column-major.
    draw::matrixMode(draw::MatrixMode::ModelView);
    draw::loadIdentity();
    draw::perspective(90, 1, 1, 3);
    float m[16];
    draw::getModelViewMatrix(m);
    const float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], perspective[i], 1e-6) << "perspective element " << i;

    // From (5, 0, 0) towards the origin with z up: forward f = (-1, 0, 0), side f x up =
    // (0, 1, 0), up (0, 0, 1); rows side, up, -f, then the eye moved to the origin.
    draw::loadIdentity();
    draw::lookAt(5, 0, 0, 0, 0, 0, 0, 0, 1);
    draw::getModelViewMatrix(m);
    const float lookAt[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -5, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], lookAt[i], 1e-6) << "lookAt element " << i;
    draw::loadIdentity();
}

TEST_F(DrawLayerGL, ListsRecordWithoutDrawingAndReplay) {
    const draw::Name list = draw::genLists(1);
    ASSERT_NE(list, 0u);
    draw::newList(list);
    draw::color(0, 1, 0);
    square(0);
    draw::endList();
    EXPECT_EQ(pixel(32, 32), kBlack);
    draw::color(1, 0, 0);
    draw::callList(list);
    EXPECT_EQ(pixel(32, 32), kGreen);
}

// A 1.6-wide square outline with a 0.8-wide one inside it, filled by the non-zero rule: the
// inner contour running the other way cancels the outer one (a hole); running the same way
// it counts twice (still inside).
TEST_F(DrawLayerGL, ContoursAreFilledByTheNonZeroRule) {
    const std::vector<draw::ContourPoint> outer{{-0.8, -0.8}, {0.8, -0.8}, {0.8, 0.8}, {-0.8, 0.8}};
    const std::vector<draw::ContourPoint> inner{{-0.4, -0.4}, {0.4, -0.4}, {0.4, 0.4}, {-0.4, 0.4}};
    const std::vector<draw::ContourPoint> innerReversed(inner.rbegin(), inner.rend());
    struct Case {
        const char* name;
        std::vector<draw::ContourPoint> inner;
        Rgb centre;
    };
    for (const Case& c : {Case{"opposite", innerReversed, kBlack}, Case{"same", inner, kGreen}}) {
        draw::clear(draw::ColorBufferBit);
        draw::color(0, 1, 0);
        draw::fillContoursNonZero({outer, c.inner}, 0.0, 1.0);
        EXPECT_EQ(pixel(32, 32), c.centre) << c.name;
        EXPECT_EQ(pixel(10, 32), kGreen) << c.name << ": between the contours";
        EXPECT_EQ(pixel(2, 2), kBlack) << c.name << ": outside";
    }
}

TEST_F(DrawLayerGL, OffscreenTargetKeepsItsOwnStateAndPixels) {
    draw::OffscreenTarget target;
    std::string error;
    ASSERT_TRUE(draw::createOffscreen(target, 64, 64, error)) << error;
    EXPECT_EQ(target.width, 64);
    EXPECT_TRUE(draw::growOffscreen(target, 32, 96));  // never smaller than it was
    EXPECT_EQ(target.width, 64);
    EXPECT_EQ(target.height, 96);

    draw::useOffscreen(target);
    draw::viewport(0, 0, 64, 96);
    draw::disable(draw::Cap::ScissorTest);
    draw::enable(draw::Cap::Blend);
    draw::clearColor(0, 0, 1, 1);
    draw::clear(draw::ColorBufferBit);
    draw::useWindow(target);
    EXPECT_FALSE(draw::isEnabled(draw::Cap::Blend));
    EXPECT_EQ(pixel(5, 5), kBlack);
    draw::useOffscreen(target);
    EXPECT_TRUE(draw::isEnabled(draw::Cap::Blend));
    EXPECT_EQ(pixel(5, 90), (Rgb{0, 0, 255}));
    draw::useWindow(target);
    draw::releaseOffscreen(target);
    EXPECT_EQ(target.backendData, nullptr);
}

TEST_F(DrawLayerGL, BoxFilterAveragesEachBlock) {
    // A 4x2 picture reduced by 2: each frame pixel is the mean of its 2x2 block.
    const unsigned char texels[2 * 4 * 3] = {0,  0,  0,  100, 100, 100, 200, 200, 200, 40,  40,  40,
                                             20, 20, 20, 60,  60,  60,  80,  80,  80,  120, 120, 120};
    draw::Name texture = 0;
    draw::genTextures(1, &texture);
    draw::bindTexture(texture);
    draw::texParameter(draw::TexParam::MinFilter, draw::TexValue::Nearest);
    draw::texParameter(draw::TexParam::MagFilter, draw::TexValue::Nearest);
    draw::pixelStore(draw::PixelStore::UnpackAlignment, 1);
    draw::texImage2D(draw::InternalFormat::Rgba8, 4, 2, draw::PixelFormat::Rgb, texels);
    draw::pixelStore(draw::PixelStore::UnpackAlignment, 4);
    draw::BoxFilter filter;
    std::string error;
    ASSERT_TRUE(draw::createBoxFilter(filter, error)) << error;
    draw::activeTexture(0);
    draw::enable(draw::Cap::Texture2D);
    draw::drawBoxFiltered(filter, texture, 2, 10, 20, 2, 1, 4, 2);
    draw::disable(draw::Cap::Texture2D);
    EXPECT_EQ(pixel(10, 20), (Rgb{45, 45, 45}));     // (0 + 100 + 20 + 60) / 4
    EXPECT_EQ(pixel(11, 20), (Rgb{110, 110, 110}));  // (200 + 40 + 80 + 120) / 4
    EXPECT_EQ(pixel(12, 20), kBlack);                // outside the viewport it was given
    draw::deleteBoxFilter(filter);
    draw::deleteTextures(1, &texture);
}

}  // namespace
