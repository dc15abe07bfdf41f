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

// The glow's kind of run on a 96x64 window: squares of half-size 1.1, 1.15, ... 1.3 around
// the middle (past every edge), each showing a whole 8x8 texture. The smallest spreads 8
// texels over 1.1 x 96 pixels across (0.0758 texels a pixel) and 1.1 x 64 up (0.114).
constexpr std::array<int, 4> kWideViewport{0, 0, 96, 64};
constexpr float kGlowSizes[] = {1.1f, 1.15f, 1.2f, 1.25f, 1.3f};

std::vector<AdditiveLayer> glowRun() {
    std::vector<AdditiveLayer> layers;
    for (const float size : kGlowSizes) {
        AdditiveLayer layer;
        EXPECT_TRUE(additiveLayerOf(square(size), identityMatrix(), identityMatrix(), identityMatrix(), kWideViewport,
                                    layer));
        layers.push_back(layer);
    }
    return layers;
}

TEST(CoarseSum, GridStepMovesEveryMemberAtMostHalfATexel) {
    const std::vector<AdditiveLayer> layers = glowRun();
    const auto texels = texelsPerPixel(layers[0], {8, 8, true});
    EXPECT_NEAR(texels[0], 8.0 / (1.1 * 96), 1e-5);
    EXPECT_NEAR(texels[1], 8.0 / (1.1 * 64), 1e-5);
    CoarseSum plan;
    const std::array<float, 4> rectangle{0, 0, 96, 64};
    ASSERT_TRUE(planCoarseSum(layers, std::vector<bool>(5, true), std::vector<LayerTexture>(5, {8, 8, true}),
                              rectangle, plan));
    EXPECT_EQ(plan.members, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    // 0.5 / 0.0758 = 6.6 and 0.5 / 0.114 = 4.4 pixels: steps of 6 and 4; samples from the
    // first pixel centre (0.5) to at or past the last (95.5 and 63.5): 17 and 17.
    EXPECT_EQ(plan.stepX, 6);
    EXPECT_EQ(plan.stepY, 4);
    EXPECT_EQ(plan.width, 17);
    EXPECT_EQ(plan.height, 17);
    // Grid pixel centre i + 0.5 lands on window pixel centre 0.5 + 6i (and 0.5 + 4j), and the
    // window's read there lands on that sample's centre, (i + 0.5) / 17.
    for (const int i : {0, 1, 8, 16}) {
        const double gridX = (i + 0.5) / plan.width * plan.sampleViewport[2] + plan.sampleViewport[0];
        const double gridY = (i + 0.5) / plan.height * plan.sampleViewport[3] + plan.sampleViewport[1];
        EXPECT_NEAR(gridX, 0.5 + 6 * i, 1e-4) << i;
        EXPECT_NEAR(gridY, 0.5 + 4 * i, 1e-4) << i;
        const auto st = mapped(plan.read.windowToQuad, 0.5 + 6 * i, 0.5 + 4 * i);
        EXPECT_NEAR(st[0], (i + 0.5) / 17, 1e-6) << i;
        EXPECT_NEAR(st[1], (i + 0.5) / 17, 1e-6) << i;
    }
    EXPECT_EQ(plan.read.color, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_FALSE(plan.read.projective);
}

TEST(CoarseSum, OnlyMagnifiedWholeRectangleLayersJoin) {
    const std::array<float, 4> rectangle{0, 0, 96, 64};
    AdditiveLayer tilted;
    const Matrix4f projection = perspectiveApplied(identityMatrix(), 60.0, 1.5, 0.5, 20.0);
    const Matrix4f modelView = rotated(translated(identityMatrix(), 0.0f, 0.0f, -4.0f), 20.0f, 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(additiveLayerOf(square(3.0f), modelView, projection, identityMatrix(), kWideViewport, tilted));
    ASSERT_TRUE(tilted.projective);
    const struct {
        const char* what;
        std::size_t layer;  // the layer of the run changed
        void (*change)(AdditiveLayer&, bool&, LayerTexture&);
        std::vector<std::size_t> members;
    } cases[] = {
        {"all five", 0, [](AdditiveLayer&, bool&, LayerTexture&) {}, {0, 1, 2, 3, 4}},
        {"one not covering the rectangle", 2, [](AdditiveLayer&, bool& covers, LayerTexture&) { covers = false; },
         {0, 1, 3, 4}},
        {"one magnified by nearest texels", 1,
         [](AdditiveLayer&, bool&, LayerTexture& t) { t.linearMagnification = false; }, {0, 2, 3, 4}},
        {"one whose texture is too fine (32 texels: 0.3 a pixel across)", 4,
         [](AdditiveLayer&, bool&, LayerTexture& t) { t.width = t.height = 32; }, {0, 1, 2, 3}},
        {"one of unknown size", 3, [](AdditiveLayer&, bool&, LayerTexture& t) { t.width = 0; }, {0, 1, 2, 4}},
    };
    for (const auto& c : cases) {
        std::vector<AdditiveLayer> layers = glowRun();
        std::vector<bool> covers(5, true);
        std::vector<LayerTexture> textures(5, {8, 8, true});
        bool layerCovers = true;
        c.change(layers[c.layer], layerCovers, textures[c.layer]);
        covers[c.layer] = layerCovers;
        CoarseSum plan;
        ASSERT_TRUE(planCoarseSum(layers, covers, textures, rectangle, plan)) << c.what;
        EXPECT_EQ(plan.members, c.members) << c.what;
    }
    // A projective layer stays out; fewer than two members make no coarse sum.
    std::vector<AdditiveLayer> pair = {glowRun()[0], tilted};
    CoarseSum plan;
    EXPECT_FALSE(planCoarseSum(pair, {true, true}, {{8, 8, true}, {8, 8, true}}, rectangle, plan));
    pair[1] = glowRun()[1];
    EXPECT_TRUE(planCoarseSum(pair, {true, true}, {{8, 8, true}, {8, 8, true}}, rectangle, plan));
    EXPECT_FALSE(planCoarseSum(pair, {true, true}, {{8, 8, true}, {64, 64, true}}, rectangle, plan));
}

class AdditiveLayersGL : public ::testing::TestWithParam<platform::GlProfile> {};

// The glow's kind of run over a picture layer that is not magnified: a 16x16 texture as soft
// as a blurred glow (a wide bright spot: its second differences stay under 6 levels a
// texel) magnified 4.4 to 7.8 times, which the shader backend sums on a 3x2-pixel grid and
// reads back filtered. Against the fixed-function layers one by one: six layers rounded once
// instead of each (up to 3 levels), the grid's rounding and its reading (1), and what linear
// filtering between samples at most half a texel apart misses of the texels' own filtering
// (at most a quarter of the step times the second difference, times the colours' sum, under
// 2 levels on each axis): within 5 levels, and no shift of light overall.
TEST_P(AdditiveLayersGL, MagnifiedLayersSummedOnACoarseGridMatchTheLayersOneByOne) {
    auto draw = [] {
        auto texture = [](int side, auto texel) {
            Name name = 0;
            genTextures(1, &name);
            bindTexture(name);
            texParameter(TexParam::MinFilter, TexValue::Linear);
            texParameter(TexParam::MagFilter, TexValue::Linear);
            std::vector<unsigned char> pixels;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    for (int c = 0; c < 3; ++c) pixels.push_back(texel(x, y, c));
            pixelStore(PixelStore::UnpackAlignment, 1);
            texImage2D(InternalFormat::Components3, side, side, PixelFormat::Rgb, pixels.data());
            return name;
        };
        const Name glow = texture(16, [](int x, int y, int c) {
            const double d2 = (x - 8.3) * (x - 8.3) + (y - 6.7) * (y - 6.7);
            return static_cast<unsigned char>(std::lround(40 + (150 - 20 * c) * std::exp(-d2 / 50)));
        });
        // Ramps, which linear filtering follows exactly, so only the glow's grid shows.
        const Name picture = texture(64, [](int x, int y, int c) {
            return static_cast<unsigned char>(c == 0 ? 3 * x : c == 1 ? 3 * y : 2 * (x + y));
        });
    enable(Cap::Texture2D);
        enable(Cap::Blend);
        blendFunc(Blend::One, Blend::One);
        auto layer = [](float size) {
            begin(Primitive::Quads);
            texCoord(0, 0), vertex(-size, -size, 0), texCoord(1, 0), vertex(size, -size, 0);
            texCoord(1, 1), vertex(size, size, 0), texCoord(0, 1), vertex(-size, size, 0);
            end();
        };
        bindTexture(picture);
        color(0.3f, 0.2f, 0.1f);
        layer(1.0f);
        bindTexture(glow);
        for (int j = 0; j < 5; ++j) {
            color(0.3f + 0.02f * j, 0.35f, 0.45f - 0.03f * j);
            layer(kGlowSizes[j]);
        }
    };
    OraclePicture fixed, shader;
    std::string error;
    ASSERT_TRUE(drawOraclePicture(platform::GlProfile::Compatibility, 96, 64, draw, fixed, error)) << error;
    ASSERT_TRUE(drawOraclePicture(GetParam(), 96, 64, draw, shader, error)) << error;
    const PictureDifference d = comparePictures(fixed, shader, 5);
    EXPECT_EQ(d.pixelsOver, 0) << "largest " << d.largest << "\n" << differenceMap(fixed, shader, 5);
    EXPECT_LE(std::fabs(d.meanSigned), 0.5);
    // The glow lights the whole picture.
    for (std::size_t p = 0; p < fixed.rgba.size(); p += 4) ASSERT_GT(fixed.rgba[p + 1], 10) << "pixel " << p / 4;
}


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
