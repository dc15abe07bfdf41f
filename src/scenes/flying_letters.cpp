// Swarms of solid 3D letters (the outline font's glyph lists) that drift, tumble, grow in
// and shrink out: lit dark letters until T = 99, chrome letters in pairs from T = 104.4.

#include <cmath>

#include "math/billboard.h"
#include "math/random.h"
#include "math/scalar.h"
#include "render/draw/draw.h"
#include "render/glyph_call.h"
#include "render/texture_slot.h"
#include "scenes/scene_blocks.h"
#include "show/main_demo.h"

namespace scenes {

namespace {

constexpr int kDarkLetters = 110;
constexpr int kChromeLetters = 140;
constexpr draw::Name kFirstGlyph = 66;  // 'B'

// Travel phase z in [0, 5) and the size envelope f, from a letter's first two numbers: the
// letter grows in, shrinks out and stays invisible for the second half of each cycle.
struct Travel {
    double z;
    double f;
};

Travel travel(double T) {
    const double r1 = random01();
    const double r2 = random01();
    const double z = 5 * frac(r2 + 0.04 * T * (0.3 + 0.7 * r1));
    return {z, clamp(2.2 * std::sin(0.4 * kPi * z), 0, 1)};
}

void setMaterial(RenderContext& ctx, double a0, double a1, double a2, double d0, double d1, double d2) {
    ctx.materialAmbient[0] = a0;
    ctx.materialAmbient[1] = a1;
    ctx.materialAmbient[2] = a2;
    ctx.materialDiffuse[0] = d0;
    ctx.materialDiffuse[1] = d1;
    ctx.materialDiffuse[2] = d2;
}

// The glyph is left out where it cannot show: in the second half of its cycle its scale is
// zero, and many letters fly outside the view. The random numbers are drawn all the same.
void callGlyph(const RenderContext& ctx, double r, double spread) {
    callGlyphList(ctx, static_cast<int>(kFirstGlyph + static_cast<draw::Name>(spread * r)));
}

}  // namespace

void drawDarkLetters(MainDemo&, RenderContext& ctx, double T) {
    setMaterial(ctx, 0.1, 0.2, 0.3, 0.23, 0.2, 0.3);
    if (T > 35) setMaterial(ctx, 0.2, 0.15, 0.05, 0.4, 0.4, 0.1);
    if (T > 76) setMaterial(ctx, 0, 0, 0, 0, 0, 0);  // black silhouettes
    ctx.applyMaterial();
    ctx.applyLight();
    reseedRandom(12001);
    if (!(T < 99)) return;

    for (int n = 0; n < kDarkLetters; ++n) {
        draw::pushMatrix();
        const Travel t = travel(T);
        const double r3 = random01();
        const double r4 = random01();
        draw::translate(static_cast<float>(2.6 * r4 - 1.3), static_cast<float>(2.6 * r3 - 1.3),
                        static_cast<float>(t.z - 0.3));
        const double r5 = random01();
        const double r6 = random01();
        const double r7 = random01();
        const double r8 = random01();
        draw::rotate(static_cast<float>(90 * r8 + 1.1 * T * (20 + 17 * r7)), static_cast<float>(1 - r6), 1.0f,
                     static_cast<float>(r5 - 0.3));
        draw::scale(static_cast<float>(0.3 * t.f), static_cast<float>(0.3 * t.f), static_cast<float>(0.2 * t.f));
        if (T > 76) draw::scale(1.2f, 1.2f, 1.2f);
        callGlyph(ctx, random01(), 20);
        draw::popMatrix();
    }
}

void drawChromeLetters(MainDemo& demo, RenderContext& ctx, double T) {
    if (!(T > 99)) return;

    bindTextureSlot(ctx, demo.textureBase + 11);
    draw::shadeModel(draw::ShadeModel::Smooth);
    setMaterial(ctx, 0, 0, 0, 0.2, 0.1, 0.15);
    ctx.applyMaterial();
    ctx.applyLight();
    draw::enable(draw::Cap::CullFace);
    // Sphere-mapped environment added to the lit colour: chrome.
    draw::texEnvMode(draw::TexEnvMode::Add);
    draw::enable(draw::Cap::TextureGenS);
    draw::enable(draw::Cap::TextureGenT);
    draw::enable(draw::Cap::Texture2D);
    draw::enable(draw::Cap::Lighting);
    draw::disable(draw::Cap::Blend);

    const double spread = T > 153 ? 0.4 : 1.0;
    // The random stream continues from the dark letters' reseed.
    for (int n = 0; n < kChromeLetters; ++n) {
        draw::pushMatrix();
        const Travel t = travel(T);
        const double r3 = random01();
        const double r4 = random01();
        draw::translate(static_cast<float>(spread * (3 * r4 - 1.5)), static_cast<float>(spread * (3 * r3 - 1.5)),
                        static_cast<float>(0.2 - 0.8 * t.z));
        const double r5 = random01();
        const double r6 = random01();
        const double r7 = random01();
        const double r8 = random01();
        draw::rotate(static_cast<float>(90 * r8 + T * (20 + 17 * r7)), static_cast<float>(1 - r6), 1.0f,
                     static_cast<float>(r5 - 0.3));
        draw::scale(static_cast<float>(0.36 * t.f), static_cast<float>(0.36 * t.f), static_cast<float>(0.24 * t.f));
        if (T < 153) {
            if (T >= 104.4) {
                callGlyph(ctx, random01(), 20);
                callGlyph(ctx, random01(), 30);
            }
        } else {
            draw::scale(0.5f, 0.5f, 0.5f);
            callGlyph(ctx, random01(), 20);
        }
        draw::popMatrix();
    }

    draw::disable(draw::Cap::TextureGenS);
    draw::disable(draw::Cap::TextureGenT);
    draw::texEnvMode(draw::TexEnvMode::Modulate);
}

}  // namespace scenes
