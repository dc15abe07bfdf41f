// Light effects of the main scene: the orange glow disc that rises behind the scene, the
// rain of spark streaks, the green vines spinning around a rising hub, and the dark shape
// that wipes across the screen to close the show.

#include <algorithm>
#include <cmath>

#include "math/billboard.h"
#include "math/curve.h"
#include "math/random.h"
#include "math/scalar.h"
#include "render/draw/draw.h"
#include "render/draw_state.h"
#include "render/texture_slot.h"
#include "scenes/scene_blocks.h"
#include "show/main_demo.h"

namespace scenes {

void drawGlowDisc(MainDemo& demo, RenderContext& ctx, double T) {
    ctx.materialAmbient[0] = ctx.materialAmbient[1] = ctx.materialAmbient[2] = 0.1;
    draw::disable(draw::Cap::CullFace);
    draw::disable(draw::Cap::Lighting);
    draw::disable(draw::Cap::TextureGenS);
    draw::disable(draw::Cap::TextureGenT);
    draw::texEnvMode(draw::TexEnvMode::Modulate);
    resetDrawState();
    draw::enable(draw::Cap::Texture2D);
    bindTextureSlot(ctx, demo.textureBase + 13);
    draw::blendFunc(draw::Blend::One, draw::Blend::One);
    draw::color(1, 1, 1);
    draw::disable(draw::Cap::Fog);
    draw::enable(draw::Cap::DepthTest);
    draw::enable(draw::Cap::Blend);
    draw::disable(draw::Cap::Lighting);
    draw::depthMask(false);

    double b = clamp(0.1 * (T - 20), 0, 1);
    for (int pass = 0; pass < 2; ++pass) {
        draw::pushMatrix();
        // Sits at y = 4 and rises from z = -9 to z = 1 between T = 54 and 74.
        draw::translate(0, 4, static_cast<float>(10 * clamp(0.05 * (T - 54), 0, 1) - 9));
        // Kept in b, so the second pass has the factor twice: dark at 167, back by about 172.
        if (T > 167) b *= clamp(0.23 * (T - 168), 0, 1);
        draw::color(static_cast<float>(b), static_cast<float>(0.35 * b), static_cast<float>(0.2 * b));
        if (pass == 1) {
            // A faint halo over everything, depth ignored.
            draw::disable(draw::Cap::DepthTest);
            draw::color(static_cast<float>(0.27 * b), static_cast<float>(0.06 * b), 0);
        }
        draw::scale(7, 7, 7);
        draw::begin(draw::Primitive::Quads);
        draw::texCoord(0, 0);
        draw::vertex(-1, 0, -1);
        draw::texCoord(1, 0);
        draw::vertex(-1, 0, 1);
        draw::texCoord(1, 1);
        draw::vertex(1, 0, 1);
        draw::texCoord(0, 1);
        draw::vertex(1, 0, -1);
        draw::end();
        draw::popMatrix();
    }
    draw::depthMask(true);
}

void drawSparkStreaks(MainDemo& demo, RenderContext& ctx, double T) {
    resetDrawState();
    bindTextureSlot(ctx, demo.textureBase + 13);
    draw::color(1, 1, 1);
    draw::disable(draw::Cap::Fog);
    draw::pushMatrix();
    draw::enable(draw::Cap::DepthTest);
    draw::enable(draw::Cap::Blend);
    draw::disable(draw::Cap::Lighting);
    draw::depthMask(false);
    draw::blendFunc(draw::Blend::One, draw::Blend::One);
    reseedRandom(30000);
    draw::disable(draw::Cap::Texture2D);
    draw::begin(draw::Primitive::Quads);

    const double c = clamp(0.3 * (T - 113), 0, 1);
    draw::color(static_cast<float>(0.6 * c), static_cast<float>(0.6 * c), static_cast<float>(0.6 * c));
    if (c > 0.001 && T > 99) {
        for (int n = 0; n < 800; ++n) {
            const double r1 = random01();
            const double r2 = random01();
            const double r3 = random01();
            Vec3 S(4 * r3 - 2, 4 * r2 - 2, -3 * r1);
            const double r4 = random01();
            const double r5 = random01();
            // Each spark climbs along y at its own speed and wraps within [-3, 3).
            S.y = 6 * frac(5 * r5 + 0.1 * T * (1 + r4) + S.y) - 3;
            const double r6 = random01();
            const Vec3 E = S.add(Vec3(0, 0.07 + 0.05 * r6, 0));
            beam(0, ctx.cameraEye, S, E, 0.008);
        }
    }
    draw::end();
    draw::popMatrix();
    draw::depthMask(true);
}

void drawVines(MainDemo&, RenderContext& ctx, double T) {
    if (!within(T, 153, 177)) return;

    draw::pushMatrix();
    resetDrawState();
    draw::depthMask(false);
    draw::enable(draw::Cap::DepthTest);
    draw::blendFunc(draw::Blend::One, draw::Blend::One);
    draw::disable(draw::Cap::Fog);
    draw::enable(draw::Cap::Blend);
    reseedRandom(0);
    Curve curve;
    draw::disable(draw::Cap::Texture2D);
    draw::color(0.4f, 0.6f, 0.4f);

    const double gw = 0.004 * clamp(0.3 * (T - 174), 0, 1);
    const double e = 0.11 * std::max(T - 160, 0.0);
    const Vec3 hub(0, 0, e * e - 0.4);  // climbs from z = -0.4 at T = 160
    const double q = clamp(1 - 0.2 * e * e, 0, 0.3);

    for (int vine = 0; vine < 6; ++vine) {
        curve.clear();
        // 32 wandering points alternating with the hub: a closed curve of 32 petals.
        for (int n = 0; n < 32; ++n) {
            double r[9];
            for (double& v : r) v = random01();
            const double a = 2 * std::sin(0.4 * T * (0.35 + 0.2 * r[0]) + 8 * r[1]) + 4 * r[2] - 2;
            const double b = 2 * std::sin(0.4 * T * (0.4 + 0.2 * r[3]) + 8 * r[4]) + 4 * r[5] - 2;
            const double c = 2 * std::sin(0.4 * T * (0.3 + 0.2 * r[6]) + 8 * r[7]) + 4 * r[8] - 2;
            Vec3 P = Vec3(c, b, a).scale(0.5);
            P.x *= q;
            P.y *= q;
            P.y += 470 * gw * random01();
            curve.positionChannel.push_back(P);
            ++curve.pointCount;
            curve.positionChannel.push_back(hub);
            ++curve.pointCount;
        }
        ribbon(ctx.cameraEye, curve, 400, gw + 0.001, 0);
    }

    draw::popMatrix();
    draw::depthMask(true);
}

void drawClosingWipe(MainDemo& demo, RenderContext& ctx, double T) {
    if (!(T > 180)) return;

    const double c = clamp(0.31 * (T - 180), 0, 1);
    const double d = std::max(0.179 * (T - 180), 0.0);
    draw::pushMatrix();
    draw::loadIdentity();
    draw::lookAt(0, 0, 2.5, 0, 0, 0, 0, 1, 0);
    resetDrawState();
    draw::disable(draw::Cap::DepthTest);
    // The frame buffer is multiplied by 1 - c·texture: bright texels darken the picture.
    draw::blendFunc(draw::Blend::Zero, draw::Blend::OneMinusSrcColor);
    draw::disable(draw::Cap::Fog);
    draw::enable(draw::Cap::Blend);
    draw::color(static_cast<float>(c), static_cast<float>(c), static_cast<float>(c));
    bindTextureSlot(ctx, demo.textureBase + 101);
    draw::enable(draw::Cap::Texture2D);
    draw::translate(static_cast<float>(1.1 - d), -0.2f, 0);
    billboardRotated(0, 2, 2);
    draw::popMatrix();
}

}  // namespace scenes
