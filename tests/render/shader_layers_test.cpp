// Additive layers summed in one pass: the maps a quad becomes (window position -> quad
// parameters -> texture coordinate), the quads that cannot be summed that way, and, on Mesa,
// that a run of layers is summed before it is rounded.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "render/draw/draw.h"
#include "render/draw/shader_layers.h"
#include "support/drawing_oracle.h"

namespace {

using namespace draw;

constexpr std::array<int, 4> kViewport{0, 0, 32, 32};

std::vector<ShaderVertex> square(float half, float z = 0.0f) {
    const float corners[4][4] = {{-half, -half, 0, 0}, {half, -half, 1, 0}, {half, half, 1, 1}, {-half, half, 0, 1}};
    std::vector<ShaderVertex> quad(4);
    for (int i = 0; i < 4; ++i) {
        quad[i].position[0] = corners[i][0];
        quad[i].position[1] = corners[i][1];
        quad[i].position[2] = z;
        quad[i].texCoord[0] = corners[i][2];
        quad[i].texCoord[1] = corners[i][3];
        for (float& c : quad[i].color) c = 0.5f;
    }
    return quad;
}

// m (column-major 3x3) * (x, y, 1), divided by its last component.
std::array<double, 2> mapped(const std::array<float, 9>& m, double x, double y) {
    const double u = m[0] * x + m[3] * y + m[6];
    const double v = m[1] * x + m[4] * y + m[7];
    const double q = m[2] * x + m[5] * y + m[8];
    return {u / q, v / q};
}

TEST(AdditiveLayerOf, SquareInTheMiddleOfTheViewport) {
    // With identity matrices the square (-0.5..0.5) covers window pixels 8..24 of 32.
    AdditiveLayer layer;
    std::vector<ShaderVertex> quad = square(0.5f);
    quad[0].texCoord[0] = 0.25f;  // texture (0.25, 0) .. (1.25, 1): still one affine map
    quad[1].texCoord[0] = 1.25f;
    quad[2].texCoord[0] = 1.25f;
    quad[3].texCoord[0] = 0.25f;
    ASSERT_TRUE(additiveLayerOf(quad, identityMatrix(), identityMatrix(), identityMatrix(), kViewport, layer));
    EXPECT_EQ(layer.bounds, (std::array<float, 4>{8, 8, 24, 24}));
    const struct {
        double x, y, u, v;
    } points[] = {{8, 8, 0, 0}, {24, 8, 1, 0}, {24, 24, 1, 1}, {8, 24, 0, 1}, {16, 12, 0.5, 0.25}};
    for (const auto& p : points) {
        const auto uv = mapped(layer.windowToQuad, p.x, p.y);
        EXPECT_NEAR(uv[0], p.u, 1e-6) << p.x << "," << p.y;
        EXPECT_NEAR(uv[1], p.v, 1e-6) << p.x << "," << p.y;
        const auto st = mapped(layer.quadToTexture, p.u, p.v);
        EXPECT_NEAR(st[0], 0.25 + p.u, 1e-6);
        EXPECT_NEAR(st[1], p.v, 1e-6);
    }
    EXPECT_EQ(layer.color, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST(AdditiveLayerOf, CoversARectangleWhenEveryPixelCentreOfItIsInside) {
    // The square covers window pixels 8..23 (centres 8.5..23.5) of 32.
    AdditiveLayer layer;
    ASSERT_TRUE(additiveLayerOf(square(0.5f), identityMatrix(), identityMatrix(), identityMatrix(), kViewport, layer));
    const struct {
        std::array<float, 4> rectangle;
        bool covered;
    } cases[] = {
        {{8, 8, 24, 24}, true}, {{10, 12, 20, 13}, true}, {{7, 8, 24, 24}, false},
        {{8, 8, 25, 24}, false}, {{8, 8, 24, 32}, false}, {{0, 0, 32, 32}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coversRectangle(layer, c.rectangle), c.covered)
            << c.rectangle[0] << "," << c.rectangle[1] << " .. " << c.rectangle[2] << "," << c.rectangle[3];
}

TEST(AdditiveLayerOf, TiltedSquareUnderPerspectiveMapsProjectively) {
    // Square tilted 50 degrees away, seen in perspective: the window position of each corner,
    // and of the square's centre (not the middle of its window picture), map to its
    // parameters. Window positions are worked out here from the projection itself.
    const Matrix4f projection = perspectiveApplied(identityMatrix(), 60.0, 1.0, 0.5, 20.0);
    const Matrix4f modelView = rotated(translated(identityMatrix(), 0.1f, 0.0f, -3.0f), 50.0f, 1.0f, 0.0f, 0.0f);
    AdditiveLayer layer;
    const std::vector<ShaderVertex> quad = square(1.0f);
    ASSERT_TRUE(additiveLayerOf(quad, modelView, projection, identityMatrix(), kViewport, layer));
    const Matrix4f mvp = multiply(projection, modelView);
    auto window = [&mvp](float x, float y) {
        const auto c = transformPoint(mvp, {x, y, 0.0f, 1.0f});
        return std::array<double, 2>{(c[0] / c[3] * 0.5 + 0.5) * 32, (c[1] / c[3] * 0.5 + 0.5) * 32};
    };
    const struct {
        float x, y;
        double u, v;
    } points[] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}, {0, 0, 0.5, 0.5}, {0.5f, -0.5f, 0.75, 0.25}};
    for (const auto& p : points) {
        const auto w = window(p.x, p.y);
        const auto uv = mapped(layer.windowToQuad, w[0], w[1]);
        EXPECT_NEAR(uv[0], p.u, 1e-5) << p.x << "," << p.y;
        EXPECT_NEAR(uv[1], p.v, 1e-5) << p.x << "," << p.y;
    }
    const auto centre = window(0, 0);
    const auto nearCorner = window(-1, -1), farCorner = window(1, 1);
    EXPECT_GT(std::fabs(centre[1] - 0.5 * (nearCorner[1] + farCorner[1])), 0.5) << "the tilt shows in the window";
}

TEST(AdditiveLayerOf, ColourAboveOneIsClampedAsAVertexColour) {
    AdditiveLayer layer;
    std::vector<ShaderVertex> quad = square(0.5f);
    for (ShaderVertex& v : quad) v.color[0] = 2.7f, v.color[1] = -0.5f;
    ASSERT_TRUE(additiveLayerOf(quad, identityMatrix(), identityMatrix(), identityMatrix(), kViewport, layer));
    EXPECT_EQ(layer.color, (std::array<float, 4>{1.0f, 0.0f, 0.5f, 0.5f}));
}

TEST(AdditiveLayerOf, RefusesWhatOnePassCannotSum) {
    const struct {
        const char* what;
        void (*change)(std::vector<ShaderVertex>&, Matrix4f&);
    } cases[] = {
        {"corners not a parallelogram", [](std::vector<ShaderVertex>& q, Matrix4f&) { q[2].position[0] = 0.8f; }},
        {"texture coordinates not one affine map",
         [](std::vector<ShaderVertex>& q, Matrix4f&) { q[2].texCoord[1] = 0.5f; }},
        {"corners of different colours", [](std::vector<ShaderVertex>& q, Matrix4f&) { q[1].color[2] = 0.4f; }},
        {"a corner beyond the far plane (cut by it)",
         [](std::vector<ShaderVertex>& q, Matrix4f&) { q[3].position[2] = q[2].position[2] = 1.5f; }},
        {"seen edge-on", [](std::vector<ShaderVertex>&, Matrix4f& m) { m = rotated(m, 90.0f, 0.0f, 1.0f, 0.0f); }},
        {"three corners", [](std::vector<ShaderVertex>& q, Matrix4f&) { q.pop_back(); }},
    };
    for (const auto& c : cases) {
        std::vector<ShaderVertex> quad = square(0.5f);
        Matrix4f modelView = identityMatrix();
        c.change(quad, modelView);
        AdditiveLayer layer;
        EXPECT_FALSE(additiveLayerOf(quad, modelView, identityMatrix(), identityMatrix(), kViewport, layer)) << c.what;
    }
}

class AdditiveLayersGL : public ::testing::TestWithParam<platform::GlProfile> {};

// Ten full-picture layers, each adding 0.4 of a level: one by one, each addition rounds to
// nothing (the fixed-function picture stays black); summed in one pass they add 4 levels.
TEST_P(AdditiveLayersGL, ARunOfLayersIsRoundedOnce) {
    auto draw = [] {
        Name texture = 0;
        genTextures(1, &texture);
        bindTexture(texture);
        texParameter(TexParam::MinFilter, TexValue::Nearest);
        texParameter(TexParam::MagFilter, TexValue::Nearest);
        const std::vector<unsigned char> white(4 * 4 * 3, 255);
        texImage2D(InternalFormat::Components3, 4, 4, PixelFormat::Rgb, white.data());
        enable(Cap::Texture2D);
        enable(Cap::Blend);
        blendFunc(Blend::One, Blend::One);
        for (int i = 0; i < 10; ++i) {
            pushMatrix();
            translate(0.0f, 0.0f, 0.01f * static_cast<float>(i));
            color(0.4f / 255.0f, 0.0f, 0.0f);
            begin(Primitive::Quads);
            texCoord(0, 0), vertex(-1, -1, 0), texCoord(1, 0), vertex(1, -1, 0);
            texCoord(1, 1), vertex(1, 1, 0), texCoord(0, 1), vertex(-1, 1, 0);
            end();
            popMatrix();
        }
    };
    OraclePicture fixed, shader;
    std::string error;
    ASSERT_TRUE(drawOraclePicture(platform::GlProfile::Compatibility, 16, 16, draw, fixed, error)) << error;
    ASSERT_TRUE(drawOraclePicture(GetParam(), 16, 16, draw, shader, error)) << error;
    for (std::size_t p = 0; p < shader.rgba.size(); p += 4) {
        ASSERT_EQ(fixed.rgba[p], 0) << "pixel " << p / 4;
        ASSERT_EQ(shader.rgba[p], 4) << "pixel " << p / 4;
    }
}

INSTANTIATE_TEST_SUITE_P(CoreAndEs, AdditiveLayersGL,
                         ::testing::Values(platform::GlProfile::Core, platform::GlProfile::Es),
                         [](const auto& info) { return info.param == platform::GlProfile::Core ? "Core" : "Es"; });

}  // namespace
