// A window layer too dark to add light: the composition leaves it out only where drawing it
// would change no pixel. Checked on Mesa with every backend: a white texture added One/One
// at the layer's colour over a picture of every level, against the picture alone.

#include <gtest/gtest.h>

#include <vector>

#include "render/draw/draw.h"
#include "show/window_composition.h"
#include "support/drawing_oracle.h"

namespace {

using namespace draw;

constexpr int kSide = 16;

// A picture that takes every level 0..255 in each channel (256 pixels, the channels in
// different orders), then, if asked, a full-picture layer: a white texture, modulated by
// the colour, blended One/One, as the composition draws its layers.
void drawPicture(bool withLayer, float r, float g, float b) {
    begin(Primitive::Points);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int level = y * kSide + x;
            color(static_cast<float>(level) / 255, static_cast<float>(255 - level) / 255,
                  static_cast<float>((level * 7) % 256) / 255);
            vertex((x + 0.5f) / kSide * 2 - 1, (y + 0.5f) / kSide * 2 - 1, 0);
        }
    end();
    if (!withLayer) return;
    Name texture = 0;
    genTextures(1, &texture);
    bindTexture(texture);
    texParameter(TexParam::MinFilter, TexValue::Linear);
    texParameter(TexParam::MagFilter, TexValue::Linear);
    const std::vector<unsigned char> white(4 * 4 * 3, 255);
    texImage2D(InternalFormat::Components3, 4, 4, PixelFormat::Rgb, white.data());
    enable(Cap::Texture2D);
    enable(Cap::Blend);
    blendFunc(Blend::One, Blend::One);
    color(r, g, b);
    begin(Primitive::Quads);
    texCoord(0, 0), vertex(-1, -1, 0), texCoord(1, 0), vertex(1, -1, 0);
    texCoord(1, 1), vertex(1, 1, 0), texCoord(0, 1), vertex(-1, 1, 0);
    end();
}

// Red, green and blue of every pixel alike (the window's alpha is never shown).
bool sameColours(const OraclePicture& a, const OraclePicture& b) {
    for (std::size_t p = 0; p < a.rgba.size(); p += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (a.rgba[p + c] != b.rgba[p + c]) return false;
    return true;
}

struct DarkCase {
    float r, g, b;
    bool addsNothing;  // under half a level in every channel
};

class DarkLayerGL : public ::testing::TestWithParam<platform::GlProfile> {};

TEST_P(DarkLayerGL, LeftOutExactlyWhenItWouldChangeNoPixel) {
    const float level = 1.0f / 255.0f;
    const DarkCase cases[] = {
        {0, 0, 0, true},
        {0.44f * level, 0.44f * level, 0.44f * level, true},
        {0.3f * level, 0, 0.2f * level, true},
        {-0.2f, 0.1f * level, 0, true},  // a negative colour is clamped to nothing
        {0.6f * level, 0, 0, false},     // rounds to one level
        {0, 0, 0.6f * level, false},
        {0, 2 * level, 0, false},
    };
    OraclePicture alone;
    std::string error;
    ASSERT_TRUE(drawOraclePicture(GetParam(), kSide, kSide, [] { drawPicture(false, 0, 0, 0); }, alone, error))
        << error;
    for (const DarkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r * 255 << ", " << c.g * 255 << ", " << c.b * 255 << " levels");
        EXPECT_EQ(layerAddsNothing(c.r, c.g, c.b), c.addsNothing);
        OraclePicture layered;
        ASSERT_TRUE(drawOraclePicture(GetParam(), kSide, kSide, [&c] { drawPicture(true, c.r, c.g, c.b); }, layered,
                                      error))
            << error;
        EXPECT_EQ(sameColours(alone, layered), c.addsNothing);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBackend, DarkLayerGL,
                         ::testing::Values(platform::GlProfile::Compatibility, platform::GlProfile::Core,
                                           platform::GlProfile::Es),
                         [](const auto& info) { return backendTestName(info.param); });

}  // namespace
