// Kernels of the geometry and simulation cores at the sizes the show uses.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "math/billboard.h"
#include "math/curve.h"
#include "math/show_point_cloud.h"
#include "math/triangulation.h"
#include "show/fluid_solver.h"

namespace {

void BM_TriangulateShowCloud(benchmark::State& state) {
    std::vector<MeshPoint> points = showPointCloud();
    // Room for the triangles is allocated once, before the loop, so the timing covers triangulate
    // alone.
    std::vector<MeshTriangle> triangles(kShowTriangleRoom);
    int count = 0;
    for (auto _ : state) {
        triangulate(kShowTriangulatedPoints, points.data(), triangles.data(), count, kShowTriangleRoom);
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["triangles"] = count;
}
BENCHMARK(BM_TriangulateShowCloud)->Unit(benchmark::kMillisecond);

// The solver after a few seconds of the show's corner stirring, so the flow is not trivial.
FluidSolver stirredFluid() {
    FluidSolver fluid(64);
    double T = 15.0;
    // 300 frames of 1/60 s take T from 15 to 20, which moves the phase of the forcing below.
    for (int frame = 0; frame < 300; ++frame, T += 1.0 / 60.0) {
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 64; ++j) {
                // Only the corners are stirred: cell (0, 0) lies 45.25 from the centre, 45.25 / 45
                // = 1.01, and is forced, while the edge cell (0, 32) gives 32 / 45 = 0.71 and is
                // skipped.
                if (std::hypot(i - 32.0, j - 32.0) / 45.0 <= 0.85) continue;
                fluid.u[fluid.index(i, j)] = static_cast<float>(std::sin(3.3 * T + 0.4 * i));
                fluid.v[fluid.index(i, j)] = static_cast<float>(std::cos(2.8 * T + 0.33 * j));
            }
        fluid.step(5e-5f, static_cast<float>(1.3 / 60.0));
    }
    return fluid;
}

void BM_FluidStepAndImage(benchmark::State& state) {
    FluidSolver fluid = stirredFluid();
    for (auto _ : state) {
        // The same fluid is carried from one iteration to the next with no further stirring, so
        // later iterations work on a flow that has run longer.
        fluid.step(5e-5f, static_cast<float>(1.3 / 60.0));
        fluid.toImage(1.9);
        benchmark::DoNotOptimize(fluid.fluidImage.data());
    }
}
BENCHMARK(BM_FluidStepAndImage)->Unit(benchmark::kMicrosecond);

void BM_Blur128(benchmark::State& state) {
    std::vector<uint8_t> a(128 * 128 * 3), b(128 * 128 * 3);
    // 37 and 251 share no factor, so 251 bytes in a row all differ and the input is neither flat
    // nor smooth.
    for (size_t k = 0; k < a.size(); ++k) a[k] = static_cast<uint8_t>(k * 37 % 251);
    for (auto _ : state) {
        blur128(a.data(), b.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Blur128)->Unit(benchmark::kMicrosecond);

void BM_Resample16To130(benchmark::State& state) {
    for (auto _ : state) {
        // The resampled points are read from the curve itself, so each iteration builds a fresh
        // one; its 16 appends are part of the time.
        Curve curve;
        for (int i = 0; i < 16; ++i) curve.append(Vec3(std::cos(i * 0.39), 0.1 * i, std::sin(i * 0.39)));
        resample(curve, 130, 2);
        benchmark::DoNotOptimize(curve.positionChannel.data());
    }
}
BENCHMARK(BM_Resample16To130)->Unit(benchmark::kMicrosecond);

}  // namespace
