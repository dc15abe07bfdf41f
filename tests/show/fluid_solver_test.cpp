#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "show/fluid_solver.h"
#include "show/frame_composition.h"

namespace {

constexpr int kGrid = 64;

bool allZero(const std::vector<float>& grid) {
    return std::all_of(grid.begin(), grid.end(), [](float x) { return x == 0.0f; });
}

TEST(FluidSolver, CreatedZeroAndAZeroStepStaysZero) {
    FluidSolver fluid(kGrid);
    EXPECT_EQ(fluid.u.size(), 66u * 66u);
    EXPECT_EQ(fluid.fluidImage.size(), 64u * 64u * 3u);
    fluid.step(5e-5f, 1.3f / 60.0f);
    fluid.toImage(1.9);
    EXPECT_TRUE(allZero(fluid.u));
    EXPECT_TRUE(allZero(fluid.v));
    EXPECT_TRUE(allZero(fluid.u0));
    EXPECT_TRUE(allZero(fluid.v0));
    EXPECT_TRUE(std::all_of(fluid.fluidImage.begin(), fluid.fluidImage.end(), [](uint8_t b) { return b == 0; }));
}

// Central-difference divergence, the form the projection measures, over the cells at least
// margin cells away from the walls.
double interiorDivergence(const FluidSolver& f, int margin) {
    double sum = 0.0;
    for (int i = 1 + margin; i <= f.N - margin; ++i) {
        for (int j = 1 + margin; j <= f.N - margin; ++j) {
            const double d = 0.5 * (f.u[f.index(i + 1, j)] - f.u[f.index(i - 1, j)] + f.v[f.index(i, j + 1)] -
                                    f.v[f.index(i, j - 1)]);
            sum += d * d;
        }
    }
    return std::sqrt(sum);
}

TEST(FluidSolver, ProjectionRemovesTheDivergence) {
    // With no viscosity and no time step, diffusion and advection copy the field, so a step is
    // two projections. Twenty sweeps settle waves of a dozen cells; the interior divergence of
    // such a field drops by two orders of magnitude.
    FluidSolver fluid(kGrid);
    const double k = 10.0 * 3.14159265358979;
    for (int i = 0; i <= kGrid + 1; ++i) {
        for (int j = 0; j <= kGrid + 1; ++j) {
            const double x = i / 65.0, y = j / 65.0;
            fluid.u[fluid.index(i, j)] = static_cast<float>(std::cos(k * x) * std::sin(k * y));
            fluid.v[fluid.index(i, j)] = static_cast<float>(std::sin(k * x) * std::cos(k * y));
        }
    }
    const double before = interiorDivergence(fluid, 4);
    fluid.step(0.0f, 0.0f);
    const double after = interiorDivergence(fluid, 4);
    EXPECT_GT(before, 10.0);
    EXPECT_LT(after, before / 100.0) << before << " -> " << after;
}

TEST(FluidSolver, WallsMirrorTheNormalVelocity) {
    FluidSolver fluid(kGrid);
    for (int i = 1; i <= kGrid; ++i)
        for (int j = 1; j <= kGrid; ++j) {
            fluid.u[fluid.index(i, j)] = 0.01f * static_cast<float>(i * j % 7);
            fluid.v[fluid.index(i, j)] = 0.02f * static_cast<float>((i + 2 * j) % 5);
        }
    fluid.step(1e-4f, 0.02f);
    const int N = kGrid;
    for (int k = 1; k <= N; ++k) {
        EXPECT_EQ(fluid.u[fluid.index(0, k)], -fluid.u[fluid.index(1, k)]);
        EXPECT_EQ(fluid.u[fluid.index(N + 1, k)], -fluid.u[fluid.index(N, k)]);
        EXPECT_EQ(fluid.u[fluid.index(k, 0)], fluid.u[fluid.index(k, 1)]);
        EXPECT_EQ(fluid.v[fluid.index(k, 0)], -fluid.v[fluid.index(k, 1)]);
        EXPECT_EQ(fluid.v[fluid.index(0, k)], fluid.v[fluid.index(1, k)]);
    }
    EXPECT_EQ(fluid.u[fluid.index(0, 0)], 0.5f * (fluid.u[fluid.index(1, 0)] + fluid.u[fluid.index(0, 1)]));
    EXPECT_EQ(fluid.v[fluid.index(N + 1, N + 1)],
              0.5f * (fluid.v[fluid.index(N, N + 1)] + fluid.v[fluid.index(N + 1, N)]));
}

TEST(FluidSolver, ImageMapsSpeedTimesGainToBytes) {
    FluidSolver fluid(kGrid);
    struct Case {
        int i, j;
        float u, v;
        int byte;
    };
    const Case cases[] = {
        {0, 0, 1.0f / 1.9f, 0.0f, 255},  // the wall corner is pixel 0
        {5, 0, 0.0f, -1.0f / 1.9f, 255},
        {2, 3, 3.0f, 4.0f, 255},
        {7, 9, 0.3f, 0.4f, 242},          // 0.5 · 1.9 · 255 = 242.25
        {63, 63, 0.25f / 1.9f, 0.0f, 63},  // a quarter: 63.75
        {10, 10, 0.0f, 0.0f, 0},
    };
    for (const Case& k : cases) {
        fluid.u[fluid.index(k.i, k.j)] = k.u;
        fluid.v[fluid.index(k.i, k.j)] = k.v;
    }
    // Interior row and column N are not part of the picture.
    fluid.u[fluid.index(kGrid, 20)] = 9.0f;
    fluid.u[fluid.index(20, kGrid)] = 9.0f;
    fluid.toImage(1.9);
    for (const Case& k : cases) {
        const uint8_t* pixel = &fluid.fluidImage[3 * (k.j * kGrid + k.i)];
        EXPECT_EQ(pixel[0], k.byte) << k.i << "," << k.j;
        EXPECT_EQ(pixel[1], k.byte);
        EXPECT_EQ(pixel[2], k.byte);
    }
    int white = 0;
    for (size_t p = 0; p < fluid.fluidImage.size(); p += 3) white += fluid.fluidImage[p] == 255;
    EXPECT_EQ(white, 3);
}

// The composition's stirring: the x- and y-velocity of every cell of the four corners
// (outside 0.85 · 45 cells from the centre) set to travelling waves of the time T.
void stirCorners(FluidSolver& fluid, double T) {
    for (int i = 0; i < kGrid; ++i) {
        for (int j = 0; j < kGrid; ++j) {
            if (std::hypot(i - 32.0, j - 32.0) / 45.0 <= 0.85) continue;
            fluid.u[fluid.index(i, j)] = static_cast<float>(std::sin(3.3 * T + 0.4 * i));
            fluid.v[fluid.index(i, j)] = static_cast<float>(std::cos(2.8 * T + 0.33 * j));
        }
    }
}

// The velocity step written plainly, every loop i outermost, as a reference for the solver,
// whose relaxation sweeps run in a reordered (wavefront) schedule that must give the same
// floats.
struct PlainFluid {
    int N;
    std::vector<float> u, v, u0, v0;

    float& at(std::vector<float>& x, int i, int j) { return x[i + (N + 2) * j]; }

    void walls(int b, std::vector<float>& x) {
        for (int k = 1; k <= N; ++k) {
            at(x, 0, k) = b == 1 ? -at(x, 1, k) : at(x, 1, k);
            at(x, N + 1, k) = b == 1 ? -at(x, N, k) : at(x, N, k);
            at(x, k, 0) = b == 2 ? -at(x, k, 1) : at(x, k, 1);
            at(x, k, N + 1) = b == 2 ? -at(x, k, N) : at(x, k, N);
        }
        at(x, 0, 0) = 0.5f * (at(x, 1, 0) + at(x, 0, 1));
        at(x, 0, N + 1) = 0.5f * (at(x, 1, N + 1) + at(x, 0, N));
        at(x, N + 1, 0) = 0.5f * (at(x, N, 0) + at(x, N + 1, 1));
        at(x, N + 1, N + 1) = 0.5f * (at(x, N, N + 1) + at(x, N + 1, N));
    }
    void diffuse(int b, std::vector<float>& x, std::vector<float>& x0, float visc, float dt) {
        const float a = static_cast<float>(N * N) * dt * visc;
        for (int k = 0; k < 20; ++k) {
            for (int i = 1; i <= N; ++i)
                for (int j = 1; j <= N; ++j)
                    at(x, i, j) = (at(x0, i, j) + a * (at(x, i - 1, j) + at(x, i + 1, j) + at(x, i, j - 1) +
                                                       at(x, i, j + 1))) /
                                  (1.0f + 4.0f * a);
            walls(b, x);
        }
    }
    void advect(int b, std::vector<float>& d, std::vector<float>& d0, std::vector<float>& uu,
                std::vector<float>& vv, float dt) {
        const float dt0 = static_cast<float>(N) * dt;
        for (int i = 1; i <= N; ++i)
            for (int j = 1; j <= N; ++j) {
                const float px = std::clamp(static_cast<float>(i) - dt0 * at(uu, i, j), 0.5f, N + 0.5f);
                const float py = std::clamp(static_cast<float>(j) - dt0 * at(vv, i, j), 0.5f, N + 0.5f);
                const int i0 = static_cast<int>(px), j0 = static_cast<int>(py);
                const float s1 = px - static_cast<float>(i0), s0 = 1.0f - s1;
                const float t1 = py - static_cast<float>(j0), t0 = 1.0f - t1;
                at(d, i, j) = s0 * (t0 * at(d0, i0, j0) + t1 * at(d0, i0, j0 + 1)) +
                              s1 * (t0 * at(d0, i0 + 1, j0) + t1 * at(d0, i0 + 1, j0 + 1));
            }
        walls(b, d);
    }
    void project(std::vector<float>& uu, std::vector<float>& vv, std::vector<float>& p, std::vector<float>& div) {
        const float h = 1.0f / static_cast<float>(N);
        for (int i = 1; i <= N; ++i)
            for (int j = 1; j <= N; ++j) {
                at(div, i, j) = -0.5f * h * (at(uu, i + 1, j) - at(uu, i - 1, j) + at(vv, i, j + 1) - at(vv, i, j - 1));
                at(p, i, j) = 0.0f;
            }
        walls(0, div);
        walls(0, p);
        for (int k = 0; k < 20; ++k) {
            for (int i = 1; i <= N; ++i)
                for (int j = 1; j <= N; ++j)
                    at(p, i, j) =
                        (at(div, i, j) + at(p, i - 1, j) + at(p, i + 1, j) + at(p, i, j - 1) + at(p, i, j + 1)) / 4.0f;
            walls(0, p);
        }
        for (int i = 1; i <= N; ++i)
            for (int j = 1; j <= N; ++j) {
                at(uu, i, j) -= 0.5f * (at(p, i + 1, j) - at(p, i - 1, j)) / h;
                at(vv, i, j) -= 0.5f * (at(p, i, j + 1) - at(p, i, j - 1)) / h;
            }
        walls(1, uu);
        walls(2, vv);
    }
    void step(float visc, float dt) {
        for (size_t k = 0; k < u.size(); ++k) u[k] += dt * u0[k];
        for (size_t k = 0; k < v.size(); ++k) v[k] += dt * v0[k];
        diffuse(1, u0, u, visc, dt);
        diffuse(2, v0, v, visc, dt);
        project(u0, v0, u, v);
        advect(1, u, u0, u0, v0, dt);
        advect(2, v, v0, u0, v0, dt);
        project(u, v, u0, v0);
    }
};

void stirCorners(FluidSolver& fluid, double T);

TEST(FluidSolver, MatchesThePlainSweepOrderBitForBit) {
    FluidSolver fluid(kGrid);
    PlainFluid plain{kGrid, fluid.u, fluid.v, fluid.u0, fluid.v0};
    double T = 20.0;
    for (int frame = 0; frame < 40; ++frame, T += 1.0 / 60.0) {
        stirCorners(fluid, T);
        plain.u = fluid.u;  // the stirring touches only u and v
        plain.v = fluid.v;
        fluid.step(5e-5f, static_cast<float>(1.3 / 60.0));
        plain.step(5e-5f, static_cast<float>(1.3 / 60.0));
        ASSERT_EQ(fluid.u, plain.u) << "frame " << frame;
        ASSERT_EQ(fluid.v, plain.v) << "frame " << frame;
        ASSERT_EQ(fluid.u0, plain.u0) << "frame " << frame;
        ASSERT_EQ(fluid.v0, plain.v0) << "frame " << frame;
    }
}

// The solver's stretch of the show is about 6000 frames. A sanitized build runs a tenth of
// them: the code paths are the same every frame, and the full run takes minutes there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kShowFrames = 600;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kShowFrames = 600;
#else
constexpr int kShowFrames = 6000;
#endif
#else
constexpr int kShowFrames = 6000;
#endif

TEST(FluidSolver, TheShowsStirringStaysFiniteAndBounded) {
    FluidSolver fluid(kGrid);
    const double dt = 1.0 / 60.0;
    double T = 15.0;
    float largest = 0.0f;
    for (int frame = 0; frame < kShowFrames; ++frame) {
        stirCorners(fluid, T);
        fluid.step(5e-5f, static_cast<float>(1.3 * dt));
        T += dt;
        if (frame % 100 == 99) {
            for (const std::vector<float>* grid : {&fluid.u, &fluid.v, &fluid.u0, &fluid.v0}) {
                for (float x : *grid) {
                    ASSERT_TRUE(std::isfinite(x)) << "frame " << frame;
                    largest = std::max(largest, std::fabs(x));
                }
            }
        }
    }
    EXPECT_LT(largest, 20.0f);
    fluid.toImage(1.9);
    // A swirl of grey with white where the flow is fast: neither black nor washed out.
    int white = 0;
    for (size_t p = 0; p < fluid.fluidImage.size(); p += 3) white += fluid.fluidImage[p] == 255;
    EXPECT_GT(white, 100);
    EXPECT_LT(white, kGrid * kGrid / 2);
}

struct FluidFrameCase {
    double T;
    bool runs;
    float viscosity;
    double stepScale;  // the solver's time step is this times dt
};

// The frame composition's own call: stirred corners, the step with the viscosity and time
// step of the show's two halves, the image with gain 1.9, and nothing at all outside the
// fluid's window or in its four still dips.
TEST(FluidSolver, FrameCompositionStirsStepsAndPaintsOnlyInsideItsWindow) {
    const FluidFrameCase cases[] = {
        {15.0, false, 0, 0},     {15.01, true, 5e-5f, 1.3}, {34.6, false, 0, 0},     {40.0, true, 5e-5f, 1.3},
        {53.0, false, 0, 0},     {76.0, false, 0, 0},       {97.0, true, 5e-5f, 1.3}, {98.5, false, 0, 0},
        {102.0, true, 3e-5f, 1.0}, {110.0, true, 3e-5f, 1.0}, {116.0, false, 0, 0},   {150.0, false, 0, 0},
    };
    const double dt = 1.0 / 60;
    for (const FluidFrameCase& c : cases) {
        SCOPED_TRACE(c.T);
        // A fluid already in motion, so every grid and the image have something to lose.
        FluidSolver fluid(kGrid);
        for (int frame = 0; frame < 5; ++frame) {
            stirCorners(fluid, 20.0 + frame * dt);
            fluid.step(5e-5f, static_cast<float>(1.3 * dt));
        }
        fluid.toImage(1.9);
        FluidSolver expected = fluid;
        if (c.runs) {
            stirCorners(expected, c.T);
            expected.step(c.viscosity, static_cast<float>(c.stepScale * dt));
            expected.toImage(1.9);
        }
        advanceFluid(fluid, c.T, dt);
        EXPECT_EQ(fluid.u, expected.u);
        EXPECT_EQ(fluid.v, expected.v);
        EXPECT_EQ(fluid.u0, expected.u0);
        EXPECT_EQ(fluid.v0, expected.v0);
        EXPECT_EQ(fluid.fluidImage, expected.fluidImage);
    }
}

}  // namespace
