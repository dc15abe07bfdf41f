// The glowing 3D fractal of the third part: an iterated function system of three contracting
// rotations that drift all the time, rendered by the chaos game as additive points plus a
// handful of soft sprites on the same orbit.

#include <algorithm>
#include <cmath>

#include "math/billboard.h"
#include "math/random.h"
#include "math/scalar.h"
#include "render/draw/draw.h"
#include "render/draw_state.h"
#include "render/render_scale.h"
#include "render/texture_slot.h"
#include "scenes/scene_blocks.h"
#include "show/main_demo.h"

namespace scenes {

namespace {

constexpr int kDriftingAngles = 18;
// The points and the sprites both start the orbit here, from seed 30000.
const Vec3 kOrbitStart(10, 10, 10);

// Density of the cloud: 0.2 at T = 124, full from about T = 135.2.
double density(double T) {
    const double e = clamp(0.08 * (T - 124), 0, 2);
    return clamp(e * e + 0.2, 0, 1);
}

// One chaos-game step with a fresh random map index; returns the index.
int chaosStep(const MainDemo& demo, Vec3& P) {
    const int k = std::min(static_cast<int>(3 * random01()), 2);
    const Vec3 moved = demo.ifsMatrices[k].transform(P.scale(1.0 / 90));
    P = moved.add(demo.ifsOffsets[k]);
    return k;
}

void cloudVertex(const Vec3& P, bool asTranslation) {
    const Vec3 Q = P.scale(0.035);
    const auto x = static_cast<float>(Q.x);
    const auto y = static_cast<float>(3.4 * Q.y + 1.4);
    const auto z = static_cast<float>(Q.z - 0.97);
    if (asTranslation)
        draw::translate(x, y, z);
    else
        draw::vertex(x, y, z);
}

}  // namespace

void updateFractalMaps(MainDemo& demo, RenderContext& ctx, double) {
    // The same r for each angle every frame: each drifts at its own constant rate.
    reseedRandom(40200);
    for (int i = 0; i < kDriftingAngles; ++i) {
        const double r = random01();
        demo.ifsAngles[i] += (2 * r - 1) * ctx.frameDt * 0.6;
    }
    for (int k = 0; k < 3; ++k) {
        const double* p = demo.ifsAngles + 6 * k;
        Matrix4 rotation;
        rotation.setIdentity();
        rotation.setRotationXYZ(p[0], p[1], p[2]);
        Matrix4 a, b, c, d;
        a.setIdentity();
        b.setIdentity();
        c.setIdentity();
        d.setIdentity();
        scaled(rotation, 0.7, a);
        scaled(a, 90.0, b);
        scaled(b, 0.79, c);
        scaled(c, 1.0, d);
        demo.ifsMatrices[k] = d;
        const Vec3 offset(std::sin(p[5]) * std::cos(p[3]), std::sin(p[4]) * std::cos(p[3]),
                          -std::cos(p[2]) * std::cos(p[5]));
        demo.ifsOffsets[k] = offset.scale(0.7).scale(90.0);
    }
}

void drawFractalPoints(MainDemo& demo, RenderContext&, double T) {
    resetDrawState();
    draw::pushMatrix();  // popped by the glow sprites
    draw::enable(draw::Cap::DepthTest);
    draw::enable(draw::Cap::Blend);
    draw::disable(draw::Cap::Lighting);
    draw::disable(draw::Cap::Fog);
    // 1.5 asked, drawn as single pixels at the design size: the cloud's light is made of
    // 1-pixel points, so that is the size that scales.
    draw::pointSize(scaledSize(kFractalPointSize));
    draw::depthMask(false);
    draw::disable(draw::Cap::Texture2D);
    draw::blendFunc(draw::Blend::One, draw::Blend::One);
    reseedRandom(30000);
    Vec3 P = kOrbitStart;
    draw::begin(draw::Primitive::Points);
    if (within(T, 124, 153)) {
        const double n = 38000 * density(T);
        for (int i = 1; i < n; ++i) {
            const int k = chaosStep(demo, P);
            // GL clamps: map 0 dark red-violet, maps 1 and 2 orange-red.
            draw::color(static_cast<float>(0.7 + 0.6 * k), 0.2f, static_cast<float>(0.3 - 0.6 * k));
            cloudVertex(P, false);
        }
    }
    draw::end();
    // The sprites replay the start of the same orbit.
    reseedRandom(30000);
}

void drawFractalGlow(MainDemo& demo, RenderContext& ctx, double T) {
    draw::enable(draw::Cap::Texture2D);
    bindTextureSlot(ctx, demo.textureBase + 13);
    if (within(T, 124, 153)) {
        // A few large faint sprites at the first points of the same orbit.
        const double m = 32000 * density(T);
        Vec3 P = kOrbitStart;
        int i = 1;
        while (i < m) {
            i += 1489;
            const int k = chaosStep(demo, P);
            draw::color(static_cast<float>(0.2 * (0.5 + 0.3 * k)), 0.02f, static_cast<float>(0.1 * (0.4 - 0.2 * k)));
            draw::pushMatrix();
            cloudVertex(P, true);
            billboard(1.1, 1.1);
            draw::popMatrix();
            i += 1;
        }
    }
    draw::popMatrix();
    draw::depthMask(true);
}

}  // namespace scenes
