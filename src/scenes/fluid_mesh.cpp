// The ground of the first half: the triangulated point cloud lifted by the fluid image and
// drawn as a sphere-mapped mirror, the dark needle along each triangle's first edge, and the
// thin wire mesh whose edges sink away after the ground has gone.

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

namespace {

Vec3 pointAt(const MainDemo& demo, int index) {
    const MeshPoint& p = demo.meshPoints[static_cast<size_t>(index)];
    return Vec3(p.x, p.y, p.z);
}

// The fade-through-black dips, during which the surface is not drawn (open intervals).
bool inSurfaceGap(double T) {
    return within(T, 34.5, 36) || within(T, 53, 54.2) || within(T, 75.3, 77) || within(T, 98.9, 100);
}

// The needles stay away one second longer around the third dip.
bool inNeedleGap(double T) {
    return within(T, 34.5, 36) || within(T, 53, 54.2) || within(T, 75.3, 78) || within(T, 98.9, 100);
}

// The heights hold still through the dips of the fluid itself.
bool inHeightFreeze(double T) {
    return within(T, 34.5, 40) || within(T, 52, 55) || within(T, 74.8, 78) || within(T, 97.9, 102);
}

void updateHeights(MainDemo& demo, double T) {
    for (int i = 0; i < demo.meshPointCount; ++i) {
        MeshPoint& p = demo.meshPoints[static_cast<size_t>(i)];
        const double b = fluidRedAt(demo, p.x, p.y);
        if (within(T, 99, 124)) {
            // The fluid's bumps fade out, then fixed random bumps take over.
            const double c = clamp(0.17 * (T - 111), 0, 1);
            double h = b * b * (1 - c) * (1 - c);
            if (T > 122) {
                const double r1 = random01();
                const double r2 = random01();
                h = r1 * r2 * 255;
            }
            p.z = h * 0.000068;
        } else if (T > 25 && T <= 99 && !inHeightFreeze(T)) {
            p.z = b * clamp(0.06 * (T - 25), 0, 1) * 0.0013;
        }
    }
}

}  // namespace

void advanceMeshHeights(MainDemo& demo, double T) {
    reseedRandom(30100);
    updateHeights(demo, T);
}

void drawFluidSurface(MainDemo& demo, RenderContext& ctx, double T) {
    resetDrawState();
    draw::disable(draw::Cap::CullFace);
    draw::blendFunc(draw::Blend::One, draw::Blend::One);
    draw::disable(draw::Cap::Blend);
    draw::color(1, 1, 1);
    draw::enable(draw::Cap::DepthTest);
    bindTextureSlot(ctx, demo.textureBase + 11);
    draw::enable(draw::Cap::Texture2D);
    draw::texGen(draw::TexGenCoord::S, draw::TexGenMode::SphereMap);
    draw::texGen(draw::TexGenCoord::T, draw::TexGenMode::SphereMap);
    draw::texEnvMode(draw::TexEnvMode::Add);
    draw::enable(draw::Cap::TextureGenS);
    draw::enable(draw::Cap::TextureGenT);
    advanceMeshHeights(demo, T);

    draw::begin(draw::Primitive::Triangles);
    // The environment map is added to this base colour.
    if (T > 99)
        draw::color(0.1f, 0.2f, 0.4f);
    else
        draw::color(0, 0, 0);

    const int total = demo.meshTriangleCount;
    // Built up in triangle-list order from T = 15.
    const int shown = static_cast<int>(std::min(0.07 * total * std::max(T - 15, 0.0), static_cast<double>(total)));
    const bool hidden = inSurfaceGap(T) || (T >= 124 && T <= 153);
    for (int i = 0; !hidden && i < shown; ++i) {
        const MeshTriangle& tri = demo.meshTriangles[static_cast<size_t>(i)];
        Vec3 v0 = pointAt(demo, tri.p1);
        Vec3 v1 = pointAt(demo, tri.p2);
        Vec3 v2 = pointAt(demo, tri.p3);
        if (T > 153) {
            // The finale's ground: twice as wide, spiky, lowered a little per triangle.
            v0 = v0.scale(2.0);
            v1 = v1.scale(2.0);
            v2 = v2.scale(2.0);
            const double r = random01();
            const double drop = 1.1 + 0.08 * r;
            v0.z = 7.13 * v0.z - drop;
            v1.z = 7.13 * v1.z - drop;
            v2.z = 7.13 * v2.z - drop;
        }
        random01();
        random01();

        // Not normalised afterwards: its length (the sine of the corner angle at v0) dims the
        // sphere-mapped reflection, and the factors below control the shine.
        Vec3 e1 = v1.sub(v0);
        Vec3 e2 = v2.sub(v0);
        e1.normalize();
        e2.normalize();
        Vec3 nrm = e1.cross(e2);
        if (T > 35 && T < 53) nrm = nrm.scale(0.6 - 0.5 * (1 - clamp(0.1 * (T - 39), 0, 1)));
        if (T > 153) nrm = nrm.scale(2.0);
        if (T > 177) nrm = nrm.scale(0.4);
        if (T > 180) nrm = nrm.scale(1 - 0.4 * clamp(0.12 * (T - 180), 0, 2));

        draw::normal(static_cast<float>(nrm.x), static_cast<float>(nrm.y), static_cast<float>(nrm.z));
        draw::vertex(static_cast<float>(v0.x), static_cast<float>(v0.y), static_cast<float>(v0.z));
        draw::vertex(static_cast<float>(v1.x), static_cast<float>(v1.y), static_cast<float>(v1.z));
        draw::vertex(static_cast<float>(v2.x), static_cast<float>(v2.y), static_cast<float>(v2.z));
    }
    draw::end();
}

void drawEdgeNeedles(MainDemo& demo, RenderContext& ctx, double T) {
    draw::disable(draw::Cap::TextureGenS);
    draw::disable(draw::Cap::TextureGenT);
    draw::disable(draw::Cap::Texture2D);
    draw::texEnvMode(draw::TexEnvMode::Modulate);
    // A white fragment turns the frame buffer black; fog lightens the far needles.
    draw::enable(draw::Cap::Blend);
    draw::blendFunc(draw::Blend::Zero, draw::Blend::OneMinusSrcColor);
    draw::color(1, 1, 1);

    draw::begin(draw::Primitive::Quads);
    if (!inNeedleGap(T) && T < 124) {
        // Every triangle, revealed or not: one needle along its first edge.
        for (int i = 0; i < demo.meshTriangleCount; ++i) {
            const MeshTriangle& tri = demo.meshTriangles[static_cast<size_t>(i)];
            beam(0, ctx.cameraEye, pointAt(demo, tri.p1), pointAt(demo, tri.p2), 0.003);
        }
    }
    draw::end();
}

void drawSinkingWireMesh(MainDemo& demo, RenderContext& ctx, double T) {
    draw::disable(draw::Cap::Lighting);
    draw::disable(draw::Cap::Texture2D);

    // All beams go into the one open quad list: a beam that opened its own list inside it
    // would be a nested begin, which GL rejects.
    draw::begin(draw::Primitive::Quads);
    if (T >= 124) {
        const int total = demo.meshTriangleCount;
        const double width = T < 174 ? 0.00132 : 0.6 * (0.0022 + 0.008 * clamp(0.3 * (T - 174), 0, 1));
        for (int i = 0; i < total; ++i) {
            const MeshTriangle& tri = demo.meshTriangles[static_cast<size_t>(i)];
            draw::color(1, 1, 1);
            const Vec3 p0 = pointAt(demo, tri.p1).scale(3.0);
            Vec3 p1 = pointAt(demo, tri.p2).scale(3.0);
            // The far ends drop by five units, triangle after triangle, from T = 132 to 148.
            p1.z -= 5 * clamp(0.5 * (T - (132 + 14.0 * i / total)), 0, 1);
            beam(0, ctx.cameraEye, p0, p1, width);
        }
    }
    draw::end();
}

}  // namespace scenes
