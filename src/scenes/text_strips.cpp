// Rows of text that slide across the ground like banners on water: strips of small textured
// quads in the plane z = 0 whose corners are lifted by the fluid image. Wide strips lighten
// the picture, narrow strips add a blue-green glow, and three name plates glow where the
// fluid flows fastest.

#include <algorithm>
#include <cmath>

#include "math/billboard.h"
#include "math/random.h"
#include "math/scalar.h"
#include "render/draw/draw.h"
#include "render/draw/quad_triangles.h"
#include "render/draw_state.h"
#include "render/texture_slot.h"
#include "scenes/scene_blocks.h"
#include "show/main_demo.h"

namespace scenes {

namespace {

// How one family of strips is laid out; the per-strip origin comes from a function of T.
struct StripLayout {
    int segments;
    double segmentStep;   // s_i = segmentStep·i − segmentStart
    double segmentStart;
    double length;        // B = (length, 0, 0)
    double halfWidth;     // h
    double uStep;         // u_i = uStep·i
    double rowHeight;     // v0 = row·rowHeight, v1 = (row + 1)·rowHeight
    bool quadsPerSegment;  // one begin/end per segment instead of per strip
};

// Height of the ground under a strip corner: the fluid's red byte, interpolated along x
// with the fraction of the normalised coordinate.
double cornerHeight(const MainDemo& demo, double x, double y, double T) {
    const double k = 0.0007 * clamp(0.06 * (T - 25), 0, 1) + 0.0009;
    const double u = (x + 2) * 0.25;
    const double v = (y + 2) * 0.25;
    const double w = std::fabs(u - std::trunc(u));
    const int column = static_cast<int>(clamp(64 * u, 0, kFluidImageSize - 1));
    const int row = static_cast<int>(clamp(64 * v, 0, kFluidImageSize - 1));
    const double p0 = fluidRed(demo, row, column);
    const double p1 = fluidRed(demo, row, std::min(column + 1, kFluidImageSize - 1));
    return (p0 + (p1 - p0) * w) * k;
}

draw::QuadCorner corner(const Vec3& c, double u, double v) {
    draw::QuadCorner corner;
    corner.x = static_cast<float>(c.x);
    corner.y = static_cast<float>(c.y);
    corner.z = static_cast<float>(c.z);
    corner.s = static_cast<float>(u);
    corner.t = static_cast<float>(v);
    return corner;
}

// Colour of a name-plate segment from the height H of its first corner (0 for none).
using SegmentColour = void (*)(double f, double H);

void emitStrip(const MainDemo& demo, const StripLayout& layout, const Vec3& origin, int row, double T, double f,
               SegmentColour segmentColour) {
    const Vec3 B(layout.length, 0, 0);
    const Vec3 Nv = B.cross(Vec3(0, 0, 1));
    const Vec3 side = Nv.scale(layout.halfWidth);
    const double v0 = row * layout.rowHeight;
    const double v1 = (row + 1) * layout.rowHeight;

    // The lifted corners of a segment are not coplanar: each is drawn as two triangles.
    if (!layout.quadsPerSegment) draw::begin(draw::Primitive::Triangles);
    for (int i = 0; i < layout.segments; ++i) {
        const double s0 = layout.segmentStep * i - layout.segmentStart;
        const double s1 = layout.segmentStep * (i + 1) - layout.segmentStart;
        const double u0 = layout.uStep * i;
        const double u1 = layout.uStep * (i + 1);
        const Vec3 a = origin.add(B.scale(s0));
        const Vec3 b = origin.add(B.scale(s1));
        Vec3 c1 = a.sub(side);
        Vec3 c2 = a.add(side);
        Vec3 c3 = b.add(side);
        Vec3 c4 = b.sub(side);
        c1.z = cornerHeight(demo, c1.x, c1.y, T);
        c2.z = cornerHeight(demo, c2.x, c2.y, T);
        c3.z = cornerHeight(demo, c3.x, c3.y, T);
        c4.z = cornerHeight(demo, c4.x, c4.y, T);
        if (layout.quadsPerSegment) draw::begin(draw::Primitive::Triangles);
        if (segmentColour) segmentColour(f, c1.z);
        draw::quadAsTriangles(corner(c1, u0, v0), corner(c2, u0, v1), corner(c3, u1, v1), corner(c4, u1, v0));
        if (layout.quadsPerSegment) draw::end();
    }
    if (!layout.quadsPerSegment) draw::end();
}

void beginStrips(MainDemo& demo, RenderContext& ctx, draw::Blend srcFactor, double r, double g, double b, int slot,
                 int seed) {
    draw::pushMatrix();
    resetDrawState();
    draw::depthMask(false);
    draw::enable(draw::Cap::DepthTest);
    draw::disable(draw::Cap::Fog);
    draw::blendFunc(srcFactor, draw::Blend::One);
    draw::enable(draw::Cap::Blend);
    draw::color(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
    bindTextureSlot(ctx, demo.textureBase + slot);
    draw::enable(draw::Cap::Texture2D);
    reseedRandom(seed);
}

void endStrips() {
    draw::depthMask(true);
    draw::popMatrix();
}

// Texture row of a strip: one number discarded, then the raw generator modulo 5.
int pickRow() {
    random01();
    return randomInt() % 5;
}

double lightening(double T) { return clamp(0.1 * (T - 10), 0, 1); }

}  // namespace

void drawLighteningStrips(MainDemo& demo, RenderContext& ctx, double T) {
    const double c10 = lightening(T);
    // The frame buffer is multiplied by (1 + texture·c10): the rows brighten what is below.
    beginStrips(demo, ctx, draw::Blend::DstColor, c10, c10, c10, 50, 11001);
    if (T <= 99 && c10 > 0.01) {
        const StripLayout layout{30, 0.05333333333333334, 0.8, 12, 0.1, 0.025, 0.125, true};
        for (int j = 0; j < 8; ++j) {
            random01();
            const double y0 = 0.46 * (j - 4);
            const double r1 = random01();
            const double r2 = random01();
            // Signed fraction: strips moving left wrap between -30 and -10.
            const double x0 = 20 * frac((2 * T * (0.45 * r1 - 0.2) - 2 * r2 + 10) * 0.05) - 10;
            emitStrip(demo, layout, Vec3(x0, y0, 0), pickRow(), T, c10, nullptr);
        }
    }
    endStrips();
}

void drawAdditiveStrips(MainDemo& demo, RenderContext& ctx, double T) {
    const double f = lightening(T) - clamp(0.04 * (T - 58), 0, 1);
    beginStrips(demo, ctx, draw::Blend::One, 0.3 * f, f, 0.8 * f, 50, 11001);
    if (T <= 99 && f > 0.001) {
        const StripLayout layout{70, 0.022857142857142857, 0.8, 1, 0.1, 0.0125, 0.125, false};
        for (int j = 0; j < 15; ++j) {
            random01();
            const double y0 = 0.16 * (j - 7);
            const double r1 = random01();
            const double r2 = random01();
            const double x0 = 14 * frac((2 * T * (0.15 * r1 + 0.3) - 16 - 2 * r2 + 7) / 14) - 7;
            emitStrip(demo, layout, Vec3(x0, y0, 0), pickRow(), T, f, nullptr);
        }
    }
    endStrips();
}

void drawNamePlates(MainDemo& demo, RenderContext& ctx, double T) {
    const double f = clamp(0.3 * (T - 38), 0, 1) - clamp(0.3 * (T - 49), 0, 1);
    // The colour is set per segment below; the block colour is that of the set-up.
    beginStrips(demo, ctx, draw::Blend::One, 1, 1, 1, 70, 11003);
    if (f > 0.001) {
        // h = -0.2 mirrors the corners; the texture row is a whole plate (v from row to row + 1).
        const StripLayout layout{80, 0.01, 0.4, 1, -0.2, 0.0125, 1.0, false};
        const double speed[3] = {0.396, 0.336, 0.36};
        for (int j = 0; j < 3; ++j) {
            bindTextureSlot(ctx, demo.textureBase + 70 + j);
            random01();
            const double y0 = 0.36 * j;
            const double x0 = speed[j] * T - 15.2;
            // Dark where the fluid is still, glowing where it flows fast.
            const SegmentColour plateColour = [](double fade, double H) {
                draw::color(static_cast<float>(3.8 * fade * H), static_cast<float>(3.9 * fade * H),
                            static_cast<float>(3.9 * fade * fade * fade * H));
            };
            emitStrip(demo, layout, Vec3(x0, y0, 0), pickRow(), T, f, plateColour);
        }
    }
    endStrips();
}

}  // namespace scenes
