// Seven plants: lit five-sided tubes along wavy curves that grow out of the ground from
// T = 35, frozen into display lists once T reaches 53, with textured leaves that sprout,
// flutter, and from T = 76 fly off one after another. Also sets the light and material that
// the flying letters use.

#include <algorithm>
#include <cmath>

#include "math/billboard.h"
#include "math/curve.h"
#include "math/random.h"
#include "math/scalar.h"
#include "render/draw/draw.h"
#include "render/texture_slot.h"
#include "scenes/scene_blocks.h"
#include "show/main_demo.h"

namespace scenes {

namespace {

constexpr int kPlantCount = 7;
constexpr int kControlPoints = 16;
constexpr int kStemPoints = 130;

// Adds one entry to all three channels together with the count, so that they stay the same length.
void appendControlPoint(Curve& curve, const Vec3& p) {
    curve.positionChannel.push_back(p);
    curve.radiusChannel.push_back(Vec3());
    curve.thirdChannel.push_back(Vec3());
    ++curve.pointCount;
}

// Rebuilds plant k's stem curve: 16 wavy control points resampled to 130, with random radii.
void buildStem(Curve& curve, const Vec3& root, int k, double Tc) {
    for (int j = 0; j < kControlPoints; ++j) {
        // Zero up to j = 6, then rising to 0.5625 at j = 15. The foot of the stem therefore stands
        // still while the tip sways by up to about 0.06.
        const double a = std::max((j - 6) * 0.0625, 0.0);
        const double sway = 0.2 * a * a;
        const Vec3 O(sway * std::sin(Tc + 0.2 * j), sway * std::sin(0.6 * Tc + 0.2 * j),
                     sway * std::sin(0.7 * Tc + 0.2 * j));
        // Half a radian per control point winds the stem a little more than once round a circle of
        // radius 0.3; k shifts the phase from plant to plant.
        const double w = 0.5 * j + k;
        const Vec3 W(0.3 * std::sin(w), 0.3 * std::cos(w), 0);
        // The caller reseeds with a number fixed for the plant, so these draws repeat in every
        // frame and the stem keeps its shape. Adding or reordering a draw changes the shape of the
        // stem, and its radii too.
        const double q1 = random01();
        const double q2 = random01();
        const double q3 = random01();
        const Vec3 R(0.4 * q3 - 0.2, 0.4 * q2 - 0.2, 0.1 * j + 0.02 * q1);
        appendControlPoint(curve, root.add(W).add(R).add(O));
    }
    resample(curve, kStemPoints, 2);
    for (int i = 0; i < kStemPoints; ++i) {
        // Cubing favours thin stretches: r = 0.5 gives about 0.011, within a range of 0.007 to
        // 0.036.
        const double r = random01();
        curve.radiusChannel[static_cast<size_t>(i)] = Vec3(0.007 + 0.029 * r * r * r, 0, 0);
    }
}

void drawStem(Curve& curve, double Tc) {
    // Length in curve points, three per unit of time: 30 at Tc = 45. With Tc held at 63 it stops
    // at 84, short of the 100 cap.
    const double len = std::min((Tc - 35) * 3, 100.0);
    // A curve that was never built this call (an unusual jump of T) gives no stem.
    if (curve.pointCount < 3) return;
    tube(curve, Vec3(0, 1, 0), 2.0, len, static_cast<int>(len - 2), 5);
}

// Adds one quad per visible leaf to the batch the caller has opened, so nothing here may change GL
// state. Leaf m sits at curve position 5 + 1.67m and is sized by g, which follows the growing stem
// a few points behind its tip.
void emitLeaves(const Curve& curve, int k, double T, double Tc) {
    for (int m = 0; m < 1.8 * T - 4; ++m) {
        // Leaf 10 of plant 2 comes off at 76 + 2 + 0.6 = 78.6 and is dropped at 83.6.
        const double age = std::max(T - (76 + 0.2 * m + 0.3 * k), 0.0);
        Vec3 P, Q;
        evalPos(curve, 1.6666666666666667 * m + 5, P);
        evalPos(curve, 1.6666666666666667 * m + 5.1, Q);
        const Vec3 D = Q.sub(P);
        const double r = random01();
        P = P.add(D.scale(0.5 * r));
        Vec3 Dn = D;
        Dn.normalize();
        // Full size for low m, zero for high m, with one leaf growing in between: at Tc = 45.25
        // the threshold is 11.45, so leaf 11 is full, leaf 12 has g = 0.45 and leaf 13 has no
        // area.
        const double g = 1 - clamp(m - (1.8 * (Tc - 35) - 7), 0, 1);
        const double r2 = random01();
        const double a0 = 2 * kPi * r2;
        // Skipping comes after both random draws, so a leaf that has gone does not shift the
        // numbers of those after it.
        if (age >= 5) continue;  // blown away

        // The sixth power keeps this near zero for much of the swing, so the lean comes in short
        // bursts. It follows Tc and freezes at T = 63, whereas L below follows T and keeps the
        // leaves fluttering.
        const double s = std::pow(std::sin(0.4 * (Tc - 35) + 0.02 * m), 6);
        const Vec3 L(std::sin(0.05 * m + (T - 35)), std::sin(0.4 * (T - 35) + 0.02 * m),
                     std::cos(0.03 * m + 1.3 * (T - 35)));
        Vec3 D1 = Vec3(std::sin(a0), 0, std::cos(a0)).add(L.scale(0.7));
        D1.normalize();
        // These products build the leaf's axes: Wd runs back along the stem and U points out from
        // it. Both have the length of S, so a leaf narrows and shortens as D1 turns towards the
        // stem's direction.
        const Vec3 S = D1.cross(Dn);
        Vec3 A = S.cross(Dn);
        A.normalize();
        Vec3 Wd = S.cross(A);
        const Vec3 U = A.cross(Wd);
        Wd = Wd.add(Vec3(0, 0, 1).sub(Wd).scale(s));  // lean towards vertical
        P.z += 0.07 * age * age;                      // rising away once it has come off

        const Vec3 C1 = P.add(Wd.scale(0.021 * g));
        const Vec3 C2 = P.sub(Wd.scale(0.021 * g));
        const Vec3 C3 = C2.add(U.scale(0.08 * g));
        const Vec3 C4 = C1.add(U.scale(0.08 * g));
        draw::texCoord(0, 0);
        draw::vertex(static_cast<float>(C1.x), static_cast<float>(C1.y), static_cast<float>(C1.z));
        draw::texCoord(1, 0);
        draw::vertex(static_cast<float>(C2.x), static_cast<float>(C2.y), static_cast<float>(C2.z));
        draw::texCoord(1, 1);
        draw::vertex(static_cast<float>(C3.x), static_cast<float>(C3.y), static_cast<float>(C3.z));
        draw::texCoord(0, 1);
        draw::vertex(static_cast<float>(C4.x), static_cast<float>(C4.y), static_cast<float>(C4.z));
    }
}

}  // namespace

// The light and material are applied before the time test, so they take effect even when no plant
// is drawn. Each plant then goes through the same order: reseed, root, curve, stem, leaves.
void drawPlants(MainDemo& demo, RenderContext& ctx, double T) {
    draw::color(0, 1, 0);
    draw::enable(draw::Cap::DepthTest);
    draw::disable(draw::Cap::Blend);
    ctx.lightDirection = Vec3(std::sin(2 * T), std::cos(2 * T), 1);
    ctx.materialAmbient[0] = ctx.materialAmbient[1] = ctx.materialAmbient[2] = 0.1;
    ctx.materialDiffuse[0] = 0.6;
    ctx.materialDiffuse[1] = 0.5;
    ctx.materialDiffuse[2] = 0.4;
    ctx.applyMaterial();
    ctx.applyLight();

    if (T > 35 && T < 99) {
        const double Tc = std::min(T, 63.0);  // growth and sway stop at T = 63
        Curve curve;
        for (int k = 0; k < kPlantCount; ++k) {
            curve.clear();
            reseedRandom(500 + 800 * k);
            const double ra = random01();
            const double rb = random01();
            const Vec3 root(rb - 0.5, ra - 0.5, 0);
            // Still needed after the stems are frozen into lists, because the leaves take their
            // positions from this curve until T = 89.
            if (T < 89) buildStem(curve, root, k, Tc);

            draw::enable(draw::Cap::CullFace);
            draw::enable(draw::Cap::Lighting);
            draw::color(1, 1, 1);
            reseedRandom(100000);
            draw::disable(draw::Cap::Texture2D);
            draw::shadeModel(draw::ShadeModel::Flat);
            if (T < kPlantListsFreezeTime) {
                drawStem(curve, Tc);
            } else if (!demo.plantListsCompiled) {
                // The stems freeze here; this one frame compiles them without drawing.
                if (demo.plantLists[0] == 0) {
                    const draw::Name base = draw::genLists(kPlantCount);
                    // The names come as one consecutive block, so plant n owns base + n. A
                    // non-zero first entry means the block exists and is reused.
                    for (int n = 0; n < kPlantCount; ++n) demo.plantLists[n] = base + static_cast<draw::Name>(n);
                }
                draw::newList(demo.plantLists[k]);
                drawStem(curve, Tc);
                draw::endList();
            } else {
                draw::callList(demo.plantLists[k]);
            }

            draw::disable(draw::Cap::CullFace);
            draw::shadeModel(draw::ShadeModel::Smooth);
            // Saves the state so that the leaves' blending and alpha test do not reach the next
            // plant's stem.
            draw::pushAttrib(draw::AttribGroup::All);
            draw::enable(draw::Cap::Texture2D);
            bindTextureSlot(ctx, demo.textureBase + 12);
            draw::enable(draw::Cap::Blend);
            draw::blendFunc(draw::Blend::SrcAlpha, draw::Blend::OneMinusSrcAlpha);
            draw::disable(draw::Cap::Lighting);
            draw::color(1, 1, 1, 1);
            draw::enable(draw::Cap::DepthTest);
            // A seed of its own keeps the leaves independent of how many numbers the stem
            // consumed.
            reseedRandom(20000 + 200 * k);
            // Texels below half opacity are discarded and write no depth, so the transparent parts
            // of one leaf do not hide what is drawn later behind it.
            draw::alphaFunc(draw::Compare::GreaterEqual, 0.5f);
            draw::enable(draw::Cap::AlphaTest);
            draw::begin(draw::Primitive::Quads);
            if (T < 89) emitLeaves(curve, k, T, Tc);
            draw::end();
            draw::disable(draw::Cap::Texture2D);
            draw::popAttrib();
        }
    }

    // Raised after the loop, since raising it inside would send the plants after the first to
    // lists not yet compiled.
    if (!demo.plantListsCompiled && T >= kPlantListsFreezeTime) demo.plantListsCompiled = 1;
}

}  // namespace scenes
