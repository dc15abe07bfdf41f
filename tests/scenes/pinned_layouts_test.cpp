// The random and formula-driven layouts of the main scene, pinned: each block is run at a few
// show times in GL feedback mode, and every vertex it emits is compared, in drawing order,
// with the same geometry worked out here from the show's seeds, draw order and formulas.
// A wrong seed, two draws taken in the other order or a changed constant moves vertices.
//
//   time          block                       compared
//   16, 50, 105   ground surface              revealed triangles, heights from the fluid image, colour
//   123, 160      ground surface              random bumps (seed 30100), finale 2v and 7.13z - (1.1 + 0.08r)
//   20, 80        dark letters                place, turn, size and glyph code of all 110 (seed 12001)
//   120, 160      chrome letters              the same for 140, two glyphs each, then one, spread 0.4
//   115, 150      spark streaks               both ends of all 800 beams (seed 30000), colour
//   130, 150      fractal points, glow        every point and its colour, every sprite (seeds 40200, 30000)
//   15, 50, 70    text strips                 corners, heights, texture rows and colours (seed 11001)
//   45, 50        name plates                 corners, heights, texture rows, colour per segment (11003)
//   60, 83        falling leaves              corners and texture corners of every leaf (20000 + 200k)

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/curve.h"
#include "common/vec3.h"
#include "scenes/emitted_geometry.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_test_support.h"

namespace {

using namespace scenes_test;
using PinnedLayoutGL = SceneTest;

// Works out by hand the vertices that each block of the show should emit, then captures what the
// block really emits and matches the two lists. Expected values come from a generator started with
// the block's own seed, so the number and order of draws matter as much as the formulas: a draw
// whose value goes unused must still be taken. The view is applied before a capture, because
// feedback returns vertices already transformed to the window. Some tests carry state from one
// show time to the next, such as ground heights and fractal angles, so their times must run in the
// order listed.
constexpr double kPi = 3.14159265358979323846;

// A fluid image whose red byte changes from pixel to pixel, so every height depends on
// which pixel was read.
void fillFluidPattern(MainDemo& demo, int limit = 230) {
    // Values run from 10 to limit + 9, which is 239 by default; a limit above 246 would no longer
    // fit the byte. Only the first byte of each three-byte pixel is written.
    for (int row = 0; row < 64; ++row)
        for (int column = 0; column < 64; ++column)
            demo.fluid.fluidImage[static_cast<size_t>((row * 64 + column) * 3)] =
                static_cast<uint8_t>((row * 7 + column * 13) % limit + 10);
}

// No clamping here: callers must pass a row and a column from 0 to 63.
int red(const MainDemo& demo, int row, int column) {
    return demo.fluid.fluidImage[static_cast<size_t>((row * 64 + column) * 3)];
}

// Maps -2..2 to the 64 pixels, x to the column and y to the row. x = 0.5 gives 2.5 · 0.25 · 64 =
// 40; x = 2 gives 64, which the clamp brings back to 63, so points on or beyond the edge read the
// border pixel.
int redUnder(const MainDemo& demo, double x, double y) {
    const int column = static_cast<int>(std::trunc(clampTo((x + 2) * 0.25 * 64, 0, 63)));
    const int row = static_cast<int>(std::trunc(clampTo((y + 2) * 0.25 * 64, 0, 63)));
    return red(demo, row, column);
}

void expectPrimitives(const FeedbackCapture& capture, const OrthoView& view, const std::vector<WantPrimitive>& want,
                      double tolerance, const char* what) {
    // An overflowed feedback buffer holds a truncated list, so matching it would mean nothing.
    // ASSERT leaves just this helper; the calling test goes on to its next time.
    ASSERT_FALSE(capture.overflowed) << what;
    std::string why;
    EXPECT_EQ(matchPrimitives(capture, view, want, tolerance, why), want.size()) << what << ": " << why;
}

// The same check for loose points, each with its own optional colour and texture corner, in place
// of whole polygons.
void expectPoints(const FeedbackCapture& capture, const OrthoView& view, const std::vector<Want>& want,
                  double tolerance, const char* what) {
    ASSERT_FALSE(capture.overflowed) << what;
    std::string why;
    EXPECT_EQ(matchPoints(capture, view, want, tolerance, why), want.size()) << what << ": " << why;
}

// ---------------------------------------------------------------------------------------
// Ground

TEST_F(PinnedLayoutGL, GroundHeightsBumpsAndFinale) {
    auto demo = makeDemo(0);
    fillFluidPattern(*demo);
    auto ctx = makeContext();
    const OrthoView view{8.0, 1024, 1024};
    const int N = demo->meshTriangleCount;
    // Kept across the times below. At 16 no branch writes it, so the ground is flat; at 160 none
    // does either, so the finale stretches the bumps left by 123. Dropping or moving 123 would
    // change what 160 expects.
    std::vector<double> z(static_cast<size_t>(demo->meshPointCount), 0.0);  // the heights as they should be

    for (double T : {16.0, 50.0, 105.0, 123.0, 160.0}) {
        SCOPED_TRACE(T);
        // Heights of this frame.
        Lcg random(30100);
        for (int i = 0; i < demo->meshPointCount; ++i) {
            const MeshPoint& p = demo->meshPoints[static_cast<size_t>(i)];
            const double b = redUnder(*demo, p.x, p.y);
            if (T > 99 && T < 124) {
                // c is 0 up to T = 111, so at 105 the height is the plain square: a red of 100
                // gives 10000 · 0.000068 = 0.68.
                const double c = clampTo(0.17 * (T - 111), 0, 1);
                double h = b * b * (1 - c) * (1 - c);
                if (T > 122) {
                    // Two draws for each mesh point, from the same generator that the triangle
                    // loop goes on using. At 123 that loop therefore starts 2 · meshPointCount
                    // draws in, at 160 from the seed.
                    const double r1 = random.next();
                    const double r2 = random.next();
                    h = r1 * r2 * 255;
                }
                z[static_cast<size_t>(i)] = h * 0.000068;
            } else if (T > 25 && T <= 99) {
                // The ramp is full from T ≈ 41.7, so at 50 a red of 100 gives 0.13.
                z[static_cast<size_t>(i)] = b * clampTo(0.06 * (T - 25), 0, 1) * 0.0013;
            }
        }
        // Triangles appear in mesh order, 7 % of them for each unit of time after 15: at 16 that
        // is 0.07 · N, and from T ≈ 29.3 all N.
        const int shown = static_cast<int>(std::trunc(std::min(0.07 * N * std::max(T - 15, 0.0), double(N))));
        const P3 colour = T > 99 ? P3{0.1, 0.2, 0.4} : P3{0, 0, 0};
        std::vector<WantPrimitive> want;
        for (int t = 0; t < shown; ++t) {
            const MeshTriangle& tri = demo->meshTriangles[static_cast<size_t>(t)];
            WantPrimitive corners;
            double lift = 0;
            // One lift for the whole triangle, so its three corners move down together and
            // neighbouring triangles come apart.
            if (T > 153) lift = 1.1 + 0.08 * random.next();
            // Two draws per triangle whose values are not used here. Without them, each later lift
            // in the finale would come from the wrong place in the sequence.
            random.next();
            random.next();
            for (int index : {tri.p1, tri.p2, tri.p3}) {
                const MeshPoint& p = demo->meshPoints[static_cast<size_t>(index)];
                P3 v{p.x, p.y, z[static_cast<size_t>(index)]};
                if (T > 153) {
                    // The doubling comes first and includes z, so a height h ends at 14.26 · h -
                    // lift.
                    v = 2.0 * v;
                    v.z = 7.13 * v.z - lift;
                }
                corners.push_back({v, colour, std::nullopt});
            }
            want.push_back(corners);
        }
        view.apply();
        const FeedbackCapture capture = captureFeedback([&] { scenes::drawFluidSurface(*demo, *ctx, T); });
        expectPrimitives(capture, view, want, 1e-4, "ground");
    }
}

// ---------------------------------------------------------------------------------------
// Flying letters

// Glyph list c draws three points: the origin, the x axis and a point whose height is the code.
GLuint makePointGlyphs() {
    // 256 consecutive lists, so that base + code names a glyph. The caller owns them and deletes
    // them.
    const GLuint base = glGenLists(256);
    for (GLuint c = 0; c < 256; ++c) {
        glNewList(base + c, GL_COMPILE);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        // The code travels as a height, 66 as 4.125, and sixteenths are exact in a float. With the
        // origin and the x axis, this point makes an error in place, turn, size or code show up as
        // a moved vertex.
        glVertex3f(0, 1, static_cast<float>(c) / 16.0f);
        glEnd();
        glEndList();
    }
    return base;
}

// translate · rotate(degrees about axis) · scale, applied to a point.
struct Placement {
    P3 at;
    double degrees;
    P3 axis;
    P3 scale;
    // Scale first, then turn, then shift, the order in which GL applies a translate · rotate ·
    // scale product to a vertex.
    P3 apply(P3 p) const {
        p = {p.x * scale.x, p.y * scale.y, p.z * scale.z};
        // The axes passed in are not unit length. glRotate normalises its axis, so the matrix
        // below needs the same.
        const P3 a = unit(axis);
        const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
        const P3 r{(a.x * a.x * (1 - c) + c) * p.x + (a.x * a.y * (1 - c) - a.z * s) * p.y + (a.x * a.z * (1 - c) + a.y * s) * p.z,
                   (a.y * a.x * (1 - c) + a.z * s) * p.x + (a.y * a.y * (1 - c) + c) * p.y + (a.y * a.z * (1 - c) - a.x * s) * p.z,
                   (a.x * a.z * (1 - c) - a.y * s) * p.x + (a.y * a.z * (1 - c) + a.x * s) * p.y + (a.z * a.z * (1 - c) + c) * p.z};
        return r + at;
    }
};

// Must list the points in the order makePointGlyphs draws them, because the match goes by drawing
// order. Colour and texture are left open.
void addGlyph(std::vector<Want>& want, const Placement& place, int code) {
    for (P3 p : {P3{0, 0, 0}, P3{1, 0, 0}, P3{0, 1, code / 16.0}}) want.push_back({place.apply(p), std::nullopt, std::nullopt});
}

TEST_F(PinnedLayoutGL, LettersAndChromePairsWithTheirGlyphCodes) {
    auto demo = makeDemo(0);
    auto ctx = makeContext();
    ctx->fontListBase = makePointGlyphs();
    const OrthoView view{8.0, 1024, 1024};

    // 20 and 80 lie on either side of the growth at 76, 120 and 160 on either side of the change
    // at 153 from pairs to single glyphs.
    for (double T : {20.0, 80.0, 120.0, 160.0}) {
        SCOPED_TRACE(T);
        std::vector<Want> want;
        Lcg random(12001);
        // Takes two draws, returns the position z along a cycle of length 5 and sets the size
        // factor f. The sine makes one full turn over the cycle: z = 1.25 gives 2.2, clamped to 1,
        // while from 2.5 to 5 it is negative and f is 0. Such letters shrink to a point, but their
        // vertices are still emitted and stay in the list.
        auto phase = [&](double& f) {
            const double r1 = random.next();
            const double r2 = random.next();
            const double z = 5 * fracPart(r2 + 0.04 * T * (0.3 + 0.7 * r1));
            f = clampTo(2.2 * std::sin(0.4 * kPi * z), 0, 1);
            return z;
        };
        if (T < 99) {
            for (int letter = 0; letter < 110; ++letter) {
                double f;
                const double z = phase(f);
                // r3 goes to y and r4 to x. Declarators are evaluated from left to right, so the
                // order of names here is the order of draws.
                const double r3 = random.next(), r4 = random.next();
                const double r5 = random.next(), r6 = random.next(), r7 = random.next(), r8 = random.next();
                const double grow = T > 76 ? 1.2 : 1.0;
                const Placement place{{2.6 * r4 - 1.3, 2.6 * r3 - 1.3, z - 0.3},
                                      90 * r8 + 1.1 * T * (20 + 17 * r7),
                                      {1 - r6, 1, r5 - 0.3},
                                      {0.3 * f * grow, 0.3 * f * grow, 0.2 * f * grow}};
                // The ninth draw of the letter, giving codes 66 to 85.
                addGlyph(want, place, 66 + static_cast<int>(std::trunc(20 * random.next())));
            }
        } else {
            const double spread = T > 153 ? 0.4 : 1.0;
            for (int letter = 0; letter < 140; ++letter) {
                double f;
                const double z = phase(f);
                const double r3 = random.next(), r4 = random.next();
                const double r5 = random.next(), r6 = random.next(), r7 = random.next(), r8 = random.next();
                const double half = T >= 153 ? 0.5 : 1.0;
                const Placement place{{spread * (3 * r4 - 1.5), spread * (3 * r3 - 1.5), 0.2 - 0.8 * z},
                                      90 * r8 + T * (20 + 17 * r7),
                                      {1 - r6, 1, r5 - 0.3},
                                      {0.36 * f * half, 0.36 * f * half, 0.24 * f * half}};
                addGlyph(want, place, 66 + static_cast<int>(std::trunc(20 * random.next())));
                // The second glyph shares the placement but has its own draw, with codes 66 to 95.
                // From 153 on that draw is not taken either, so a letter uses nine draws instead
                // of ten and the rest of the sequence shifts.
                if (T < 153) addGlyph(want, place, 66 + static_cast<int>(std::trunc(30 * random.next())));
            }
        }
        view.apply();
        // Both blocks run at each time, while the wanted list holds one kind: dark letters before
        // 99, chrome letters after.
        const FeedbackCapture capture = captureFeedback([&] {
            scenes::drawDarkLetters(*demo, *ctx, T);
            scenes::drawChromeLetters(*demo, *ctx, T);
        });
        expectPoints(capture, view, want, 2e-4, T < 99 ? "dark letters" : "chrome letters");
    }
    glDeleteLists(ctx->fontListBase, 256);
}

// ---------------------------------------------------------------------------------------
// Spark streaks

// A beam from B, 4w wide, to its point at C, facing the eye.
WantPrimitive beamCorners(P3 eye, P3 B, P3 C, double w, std::optional<P3> colour) {
    // e is at right angles to both lines of sight, which turns the flat side to the eye. The eye
    // must not lie on the line through B and C, where the cross product is zero. With w = 0.008
    // the base is 0.032 wide; the point is C given twice, so the beam stays a quad.
    const P3 e = w * unit(cross(eye - B, eye - C));
    return {{B + 2.0 * e, colour, std::pair{0.0, 0.0}},
            {B - 2.0 * e, colour, std::pair{1.0, 0.0}},
            {C, colour, std::pair{1.0, 1.0}},
            {C, colour, std::pair{0.0, 1.0}}};
}

TEST_F(PinnedLayoutGL, SparkStreakEnds) {
    auto demo = makeDemo(0);
    auto ctx = makeContext();
    const P3 eye{0.3, -4, 1.5};
    ctx->cameraEye = Vec3(eye.x, eye.y, eye.z);
    const OrthoView view{8.0, 1024, 1024};
    for (double T : {115.0, 150.0}) {
        SCOPED_TRACE(T);
        // 0.6 at T = 115 and 1 at 150, so the beams are grey 0.36 and then 0.6.
        const double c = clampTo(0.3 * (T - 113), 0, 1);
        Lcg random(30000);
        std::vector<WantPrimitive> want;
        for (int spark = 0; spark < 800; ++spark) {
            // The first three draws fill z, y and x, in that order.
            const double r1 = random.next(), r2 = random.next(), r3 = random.next();
            P3 S{4 * r3 - 2, 4 * r2 - 2, -3 * r1};
            const double r4 = random.next(), r5 = random.next();
            // The random start y feeds the phase, which wraps into -3..3. With r4 = 0, r5 = 0.2
            // and y = 0 at T = 115 the phase is 1 + 11.5 = 12.5, its fraction 0.5, and the spark
            // sits at 0.
            S.y = 6 * fracPart(5 * r5 + 0.1 * T * (1 + r4) + S.y) - 3;
            const P3 E = S + P3{0, 0.07 + 0.05 * random.next(), 0};
            want.push_back(beamCorners(eye, S, E, 0.008, P3{0.6 * c, 0.6 * c, 0.6 * c}));
        }
        view.apply();
        const FeedbackCapture capture = captureFeedback([&] { scenes::drawSparkStreaks(*demo, *ctx, T); });
        expectPrimitives(capture, view, want, 1e-4, "sparks");
    }
}

// ---------------------------------------------------------------------------------------
// Fractal

TEST_F(PinnedLayoutGL, FractalPointsColoursAndGlowSprites) {
    auto demo = makeDemo(0);
    auto ctx = makeContext();
    // The frame time scales the drift of the angles, here by at most 0.02 · 0.6 = 0.012 a frame,
    // so it must be set before the maps are updated.
    ctx->frameDt = 0.02;
    const OrthoView view{32.0, 1024, 1024};
    double angles[18];
    // The local copy and the demo's angles start equal and then drift separately. They stay in
    // step as long as the block updates its maps once for each pass of the loop below.
    for (int i = 0; i < 18; ++i) angles[i] = demo->ifsAngles[i] = 0.37 * i + 0.1;

    for (double T : {130.0, 150.0}) {
        SCOPED_TRACE(T);
        // The three maps after this frame's drift.
        Lcg drift(40200);
        // The seed starts afresh each frame, so both passes add the same 18 steps, the second on
        // top of the first.
        for (double& a : angles) a += (2 * drift.next() - 1) * 0.02 * 0.6;
        double m[3][3][3];
        P3 offset[3];
        for (int k = 0; k < 3; ++k) {
            const double* p = angles + 6 * k;
            const double sa = std::sin(p[0]), ca = std::cos(p[0]), sb = std::sin(p[1]), cb = std::cos(p[1]);
            const double sc = std::sin(p[2]), cc = std::cos(p[2]);
            const double R[3][3] = {{cb * cc, -cb * sc, sb},
                                    {sa * sb * cc + ca * sc, ca * cc - sa * sb * sc, -sa * cb},
                                    {sa * sc - ca * sb * cc, ca * sb * sc + sa * cc, ca * cb}};
            // The factor 90 cancels the division by 90 in step, leaving 0.7 · 0.79 = 0.553. Each
            // map more than halves neither distances nor sizes, but it does shrink them, so the
            // orbit stays bounded.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) m[k][r][c] = R[r][c] * 0.7 * 90 * 0.79 * 1.0;
            offset[k] = 63.0 * P3{std::sin(p[5]) * std::cos(p[3]), std::sin(p[4]) * std::cos(p[3]), -std::cos(p[2]) * std::cos(p[5])};
        }
        auto step = [&](Lcg& random, P3& P) {
            // One draw picks one of the three maps; the cap at 2 covers a draw that would give 3.
            const int k = std::min(static_cast<int>(std::trunc(3 * random.next())), 2);
            // A scaled copy of the old point, so that all three rows below read the old
            // coordinates while P is replaced.
            const P3 q = (1.0 / 90) * P;
            P = P3{m[k][0][0] * q.x + m[k][0][1] * q.y + m[k][0][2] * q.z,
                   m[k][1][0] * q.x + m[k][1][1] * q.y + m[k][1][2] * q.z,
                   m[k][2][0] * q.x + m[k][2][1] * q.y + m[k][2][2] * q.z} + offset[k];
            return k;
        };
        auto place = [](P3 P) {
            const P3 Q = 0.035 * P;
            return P3{Q.x, 3.4 * Q.y + 1.4, Q.z - 0.97};
        };
        // At 130 e is 0.48 and f is 0.2304 + 0.2 = 0.4304, which gives 16355 points. At 150 e is
        // capped at 2 and f at 1, which gives 37999.
        const double e = clampTo(0.08 * (T - 124), 0, 2);
        const double f = clampTo(e * e + 0.2, 0, 1);

        std::vector<Want> points;
        {
            Lcg random(30000);
            P3 P{10, 10, 10};
            for (int i = 1; i < 38000 * f; ++i) {
                const int k = step(random, P);
                // Map 0 gives (0.7, 0.2, 0.3). Maps 1 and 2 both clamp to (1, 0.2, 0), so colour
                // alone cannot tell those two apart.
                points.push_back({place(P), P3{clampTo(0.7 + 0.6 * k, 0, 1), 0.2, clampTo(0.3 - 0.6 * k, 0, 1)}, std::nullopt});
            }
        }
        std::vector<WantPrimitive> sprites;
        {
            // The same seed and starting point as the points above, so sprite n sits on point n of
            // the orbit.
            Lcg random(30000);
            P3 P{10, 10, 10};
            for (int i = 1; i < 32000 * f;) {
                // The counter moves on by 1490 in all for each sprite but the orbit by one step,
                // which gives 10 sprites at 130 and 22 at 150.
                i += 1489;
                const int k = step(random, P);
                const P3 colour{0.2 * (0.5 + 0.3 * k), 0.02, 0.1 * (0.4 - 0.2 * k)};
                const P3 at = place(P);
                sprites.push_back({{at + P3{-1.1, -1.1, 0}, colour, std::pair{0.0, 0.0}},
                                   {at + P3{1.1, -1.1, 0}, colour, std::pair{1.0, 0.0}},
                                   {at + P3{1.1, 1.1, 0}, colour, std::pair{1.0, 1.0}},
                                   {at + P3{-1.1, 1.1, 0}, colour, std::pair{0.0, 1.0}}});
                ++i;
            }
        }
        view.apply();
        // The maps are updated here, once for this time; the glow capture below relies on them as
        // they are left and must not update them again.
        const FeedbackCapture pointCapture = captureFeedback([&] {
            scenes::updateFractalMaps(*demo, *ctx, T);
            scenes::drawFractalPoints(*demo, *ctx, T);
        });
        expectPoints(pointCapture, view, points, 2e-4, "fractal points");
        const FeedbackCapture spriteCapture = captureFeedback([&] { scenes::drawFractalGlow(*demo, *ctx, T); });
        expectPrimitives(spriteCapture, view, sprites, 2e-4, "fractal glow");
        // Guards against a match that succeeds because the wanted list is nearly empty.
        EXPECT_GE(sprites.size(), 5u);
    }
}

// ---------------------------------------------------------------------------------------
// Text strips and name plates

struct StripFamily {
    // The seed serves the whole block: its strips follow one another in a single sequence of
    // draws.
    int seed, strips, segments;
    // Segment i covers a · i - b to a · (i + 1) - b in units of length. halfWidth is also
    // multiplied by length, and a negative one swaps the edges that the two texture rows lie on.
    // du is the texture step for each segment.
    double length, halfWidth, a, b, du, rowHeight;
};

// Height of a corner of a strip: the red bytes of two neighbouring pixels, blended by the
// fraction of the normalised coordinate.
double stripHeight(const MainDemo& demo, double T, double x, double y) {
    // Grows from 0.0009 up to T = 25 to 0.0016 from T ≈ 41.7, so a red of 100 lifts a corner by
    // 0.09 and later by 0.16.
    const double k = 0.0007 * clampTo(0.06 * (T - 25), 0, 1) + 0.0009;
    const double u = (x + 2) * 0.25, v = (y + 2) * 0.25;
    // The weight comes from u itself, not from 64 · u: at x = -1, u is 0.25, the column is 16 and
    // the height lies a quarter of the way from pixel 16 to 17.
    const double w = std::fabs(u - std::trunc(u));
    const int column = static_cast<int>(std::trunc(clampTo(64 * u, 0, 63)));
    const int row = static_cast<int>(std::trunc(clampTo(64 * v, 0, 63)));
    // In the last column both reads take the same pixel, which keeps the second one from running
    // into the next row.
    const double p0 = red(demo, row, column), p1 = red(demo, row, std::min(column + 1, 63));
    return (p0 + (p1 - p0) * w) * k;
}

// The strips of one block; x0 and the colour of a segment come from the caller.
template <typename Origin, typename Colour>
std::vector<WantPrimitive> strips(const MainDemo& demo, double T, const StripFamily& family, Origin origin, Colour colour) {
    Lcg random(static_cast<uint32_t>(family.seed));
    std::vector<WantPrimitive> want;
    for (int j = 0; j < family.strips; ++j) {
        // The draws of a strip are one unused, those the origin takes, one more unused, then the
        // raw one for the texture row. The origin callback must take as many as the block does, or
        // the later strips shift.
        random.next();
        const P3 O = origin(j, random);
        const P3 B{family.length, 0, 0};
        // Points along -y and is as long as B, which is why halfWidth counts in units of length.
        const P3 Nv = cross(B, P3{0, 0, 1});
        random.next();
        const int row = random.raw() % 5;
        const double v0 = row * family.rowHeight, v1 = (row + 1) * family.rowHeight;
        auto lifted = [&](P3 p) { return P3{p.x, p.y, stripHeight(demo, T, p.x, p.y)}; };
        for (int i = 0; i < family.segments; ++i) {
            // The end of one segment and the start of the next come from the same expression, so
            // neighbours meet without a gap.
            const double s0 = family.a * i - family.b, s1 = family.a * (i + 1) - family.b;
            const double u0 = family.du * i, u1 = family.du * (i + 1);
            const double h = family.halfWidth;
            const P3 c1 = lifted(O + s0 * B - h * Nv), c2 = lifted(O + s0 * B + h * Nv);
            const P3 c3 = lifted(O + s1 * B + h * Nv), c4 = lifted(O + s1 * B - h * Nv);
            // One colour for the whole segment, taken from the height of its first corner.
            const P3 rgb = colour(c1.z);
            want.push_back({{c1, rgb, std::pair{u0, v0}},
                            {c2, rgb, std::pair{u0, v1}},
                            {c3, rgb, std::pair{u1, v1}},
                            {c4, rgb, std::pair{u1, v0}}});
        }
    }
    return want;
}

TEST_F(PinnedLayoutGL, TextStripsCornersHeightsAndTextureRows) {
    auto demo = makeDemo(0);
    fillFluidPattern(*demo);
    auto ctx = makeContext();
    const OrthoView view{48.0, 1024, 1024};
    // Both families run from -0.8 to 0.8 of their length, since 30 · 0.0533… and 70 · 0.022857…
    // are both 1.6. That makes strips 19.2 long here and 1.6 long below.
    const StripFamily lightening{11001, 8, 30, 12, 0.1, 0.05333333333333334, 0.8, 0.025, 0.125};
    const StripFamily additive{11001, 15, 70, 1, 0.1, 0.022857142857142857, 0.8, 0.0125, 0.125};

    for (double T : {15.0, 50.0}) {
        SCOPED_TRACE(T);
        const double c10 = clampTo(0.1 * (T - 10), 0, 1);
        const auto want = strips(
            *demo, T, lightening,
            [&](int j, Lcg& random) {
                // r1 sets a drift between -0.4 and 0.5 per unit of time, so strips move both ways,
                // and r2 the start; x wraps into -10..10.
                const double r1 = random.next(), r2 = random.next();
                return P3{20 * fracPart((2 * T * (0.45 * r1 - 0.2) - 2 * r2 + 10) * 0.05) - 10, 0.46 * (j - 4), 0};
            },
            [&](double) { return P3{c10, c10, c10}; });
        view.apply();
        expectPrimitives(captureFeedback([&] { scenes::drawLighteningStrips(*demo, *ctx, T); }), view, want, 2e-4,
                         "lightening strips");
    }
    for (double T : {50.0, 70.0}) {
        SCOPED_TRACE(T);
        // Full at T = 50; at 70 the fade has taken 0.48, leaving 0.52 and the colour (0.156, 0.52,
        // 0.416).
        const double f = clampTo(0.1 * (T - 10), 0, 1) - clampTo(0.04 * (T - 58), 0, 1);
        const auto want = strips(
            *demo, T, additive,
            [&](int j, Lcg& random) {
                // Here the drift is 0.6 to 0.9, always towards +x, and x wraps into -7..7.
                const double r1 = random.next(), r2 = random.next();
                return P3{14 * fracPart((2 * T * (0.15 * r1 + 0.3) - 16 - 2 * r2 + 7) / 14) - 7, 0.16 * (j - 7), 0};
            },
            [&](double) { return P3{0.3 * f, f, 0.8 * f}; });
        view.apply();
        expectPrimitives(captureFeedback([&] { scenes::drawAdditiveStrips(*demo, *ctx, T); }), view, want, 2e-4,
                         "additive strips");
    }
}

TEST_F(PinnedLayoutGL, NamePlatesCornersHeightsAndColours) {
    auto demo = makeDemo(0);
    // The highest red is then 129, the highest plate 129 · 0.0016 ≈ 0.206 and the brightest
    // channel 3.9 · 0.206 ≈ 0.80. The default pattern would reach about 1.49 and be cut off.
    fillFluidPattern(*demo, 120);  // plate colours stay below GL's clamp
    auto ctx = makeContext();
    const OrthoView view{16.0, 1024, 1024};
    const StripFamily plates{11003, 3, 80, 1, -0.2, 0.01, 0.4, 0.0125, 1.0};
    const double speed[3] = {0.396, 0.336, 0.36};
    for (double T : {45.0, 50.0}) {
        SCOPED_TRACE(T);
        // 1 at T = 45 and 0.7 at 50. At 50 the blue channel falls faster than the others, as its
        // f³ is 0.343.
        const double f = clampTo(0.3 * (T - 38), 0, 1) - clampTo(0.3 * (T - 49), 0, 1);
        // The origin takes no draws, so the two unused ones follow each other directly. At 45 the
        // plates start from x = 2.62, -0.08 and 1; beyond x = 2 the heights come from the last
        // pixel column.
        const auto want = strips(
            *demo, T, plates, [&](int j, Lcg&) { return P3{speed[j] * T - 15.2, 0.36 * j, 0}; },
            [&](double H) { return P3{3.8 * f * H, 3.9 * f * H, 3.9 * f * f * f * H}; });
        view.apply();
        expectPrimitives(captureFeedback([&] { scenes::drawNamePlates(*demo, *ctx, T); }), view, want, 2e-4,
                         "name plates");
    }
}

// ---------------------------------------------------------------------------------------
// Falling leaves

// The stem curve of plant k as the show builds it (the curve's own resampling and evaluation
// are the math library's, tested on their own), and its leaves.
std::vector<WantPrimitive> leavesOf(int k, double T) {
    // The stems stop moving at 63, while the leaves below go on using T for their flutter and
    // fall.
    const double Tc = std::min(T, 63.0);
    Lcg stem(static_cast<uint32_t>(500 + 800 * k));
    const double ra = stem.next(), rb = stem.next();
    const P3 root{rb - 0.5, ra - 0.5, 0};
    Curve curve;
    for (int j = 0; j < 16; ++j) {
        // Zero up to j = 6, so the lowest seven points of the stem do not sway; the top one, at a
        // = 0.5625, sways by up to about 0.063 on each axis.
        const double a = std::max((j - 6) * 0.0625, 0.0);
        const P3 sway = 0.2 * a * a * P3{std::sin(Tc + 0.2 * j), std::sin(0.6 * Tc + 0.2 * j), std::sin(0.7 * Tc + 0.2 * j)};
        const double w = 0.5 * j + k;
        const P3 twist{0.3 * std::sin(w), 0.3 * std::cos(w), 0};
        const double q1 = stem.next(), q2 = stem.next(), q3 = stem.next();
        const P3 R{0.4 * q3 - 0.2, 0.4 * q2 - 0.2, 0.1 * j + 0.02 * q1};
        const P3 P = root + twist + R + sway;
        curve.positionChannel.push_back(Vec3(P.x, P.y, P.z));
        // The other two channels get a zero for each position, so all three hold pointCount
        // entries before the resampling.
        curve.radiusChannel.push_back(Vec3(0, 0, 0));
        curve.thirdChannel.push_back(Vec3(0, 0, 0));
        ++curve.pointCount;
    }
    // Must come before the leaves are placed: their parameters, from 5 up in steps of 1.67, refer
    // to the resampled curve.
    resample(curve, 130, 2);
    auto at = [&](double u) {
        Vec3 v;
        evalPos(curve, u, v);
        return P3{v.x, v.y, v.z};
    };

    std::vector<WantPrimitive> want;
    Lcg random(static_cast<uint32_t>(20000 + 200 * k));
    // At T = 60 this makes 104 leaves on each plant, at 83 it makes 146.
    for (int m = 0; m < 1.8 * T - 4; ++m) {
        // Leaf m lets go at 76 + 0.2 · m + 0.3 · k. On plant 0 at T = 83, leaf 20 has been loose
        // for 3 and leaves from about 35 up are still attached.
        const double age = std::max(T - (76 + 0.2 * m + 0.3 * k), 0.0);
        P3 P = at(1.6666666666666667 * m + 5);
        // The stem's direction, as the difference over a parameter step of 0.1. Its length is kept
        // for the random shift in the next line and removed only for Dn.
        const P3 D = at(1.6666666666666667 * m + 5.1) - P;
        P = P + 0.5 * random.next() * D;
        const P3 Dn = unit(D);
        // At T = 60 the limit is 1.8 · 25 - 7 = 38: leaves 0 to 38 have full size and later ones
        // have size 0. Those still count, as quads with all four corners in one place.
        const double g = 1 - clampTo(m - (1.8 * (Tc - 35) - 7), 0, 1);
        const double a0 = 2 * kPi * random.next();
        // The skip must follow both draws of the leaf. Taken earlier, it would leave them in the
        // sequence and shift each leaf that comes after.
        if (age >= 5) continue;
        const double s = std::pow(std::sin(0.4 * (Tc - 35) + 0.02 * m), 6);
        const P3 L{std::sin(0.05 * m + (T - 35)), std::sin(0.4 * (T - 35) + 0.02 * m), std::cos(0.03 * m + 1.3 * (T - 35))};
        const P3 D1 = unit(P3{std::sin(a0), 0, std::cos(a0)} + 0.7 * L);
        // Not normalised, and its length carries through: Wd becomes -|S| · Dn and U equals S, so
        // a leaf shrinks as D1 turns towards the stem.
        const P3 S = cross(D1, Dn);
        const P3 A = unit(cross(S, Dn));
        P3 Wd = cross(S, A);
        const P3 U = cross(A, Wd);
        // Turns the width towards +z by the share s. U is worked out before this, so the leaf's
        // length keeps its direction.
        Wd = Wd + s * (P3{0, 0, 1} - Wd);
        P.z += 0.07 * age * age;
        const P3 C1 = P + 0.021 * g * Wd, C2 = P - 0.021 * g * Wd;
        const P3 C3 = C2 + 0.08 * g * U, C4 = C1 + 0.08 * g * U;
        want.push_back({{C1, std::nullopt, std::pair{0.0, 0.0}},
                        {C2, std::nullopt, std::pair{1.0, 0.0}},
                        {C3, std::nullopt, std::pair{1.0, 1.0}},
                        {C4, std::nullopt, std::pair{0.0, 1.0}}});
    }
    return want;
}

TEST_F(PinnedLayoutGL, FallingLeavesCornersAndTextureCorners) {
    auto demo = makeDemo(0);
    auto ctx = makeContext();
    const OrthoView view{4.0, 1024, 1024};
    // From T = 53 on, a frame whose stems are still to be compiled draws the leaves alone.
    for (double T : {60.0, 83.0}) {
        SCOPED_TRACE(T);
        std::vector<WantPrimitive> want;
        // The plants come in order of k, each with its own seeds, and the leaves must be joined in
        // that same order to match the drawing.
        for (int k = 0; k < 7; ++k) {
            const auto leaves = leavesOf(k, T);
            want.insert(want.end(), leaves.begin(), leaves.end());
        }
        // Set back before each capture, so that 83 starts from uncompiled stems just as 60 does.
        demo->plantListsCompiled = 0;
        view.apply();
        const FeedbackCapture capture = captureFeedback([&] { scenes::drawPlants(*demo, *ctx, T); });
        expectPrimitives(capture, view, want, 2e-5, "leaves");
    }
}

}  // namespace
