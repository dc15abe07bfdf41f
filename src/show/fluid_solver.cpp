#include "show/fluid_solver.h"

#include <cmath>
#include <cstddef>

#include "math/scalar.h"

namespace {

constexpr int kSweeps = 20;

// One (N+2)x(N+2) grid seen through cell (i, j) = element i + (N+2)·j.
struct Grid {
    float* data;
    int stride;
    float& operator()(int i, int j) const { return data[i + stride * j]; }
};

void addSource(int N, float* x, const float* s, float dt) {
    const int size = (N + 2) * (N + 2);
    for (int k = 0; k < size; ++k) x[k] += dt * s[k];
}

// Reflecting walls: b = 1 mirrors the x-velocity at the left and right walls, b = 2 the
// y-velocity at the bottom and top walls, b = 0 copies; corners average their neighbours.
void setWalls(int N, int b, Grid x) {
    for (int k = 1; k <= N; ++k) {
        x(0, k) = b == 1 ? -x(1, k) : x(1, k);
        x(N + 1, k) = b == 1 ? -x(N, k) : x(N, k);
        x(k, 0) = b == 2 ? -x(k, 1) : x(k, 1);
        x(k, N + 1) = b == 2 ? -x(k, N) : x(k, N);
    }
    x(0, 0) = 0.5f * (x(1, 0) + x(0, 1));
    x(0, N + 1) = 0.5f * (x(1, N + 1) + x(0, N));
    x(N + 1, 0) = 0.5f * (x(N, 0) + x(N + 1, 1));
    x(N + 1, N + 1) = 0.5f * (x(N, N + 1) + x(N + 1, N));
}

// One Gauss-Seidel sweep in place over the interior in the order i outermost, then j: each
// cell sees the new values of its left (i - 1) and lower (j - 1) neighbours and the old values
// of the other two. The sweep runs on blocks of kLanes columns as a skewed wavefront - column
// i0 + m works on row s - m at step s - which gives every cell exactly the neighbour values of
// the plain order (so the same result, bit for bit) while kLanes cells are independent at each
// step and their arithmetic overlaps.
template <typename Update>
void relaxSweep(int N, Update update) {
    constexpr int kLanes = 8;
    for (int i0 = 1; i0 <= N; i0 += kLanes) {
        const int lanes = i0 + kLanes - 1 <= N ? kLanes : N - i0 + 1;
        for (int s = 1; s <= N + lanes - 1; ++s) {
            if (lanes == kLanes && s >= kLanes && s <= N) {
                // Every lane has a row: a fixed-length loop the compiler unrolls.
                for (int m = 0; m < kLanes; ++m) update(i0 + m, s - m);
                continue;
            }
            const int first = s > N ? s - N : 0;
            const int last = s - 1 < lanes - 1 ? s - 1 : lanes - 1;
            for (int m = first; m <= last; ++m) update(i0 + m, s - m);
        }
    }
}

void diffuse(int N, int b, Grid x, Grid x0, float visc, float dt) {
    const float a = static_cast<float>(N * N) * dt * visc;
    const float denominator = 1.0f + 4.0f * a;
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        relaxSweep(N, [&](int i, int j) {
            x(i, j) = (x0(i, j) + a * (x(i - 1, j) + x(i + 1, j) + x(i, j - 1) + x(i, j + 1))) / denominator;
        });
        setWalls(N, b, x);
    }
}

// Clamps a back-traced coordinate into the grid; a coordinate that is not a number goes to
// the lower bound so that the cell index stays defined.
float clampTrace(float p, float hi) {
    if (!(p >= 0.5f)) return 0.5f;
    return p > hi ? hi : p;
}

void advect(int N, int b, Grid d, Grid d0, Grid u, Grid v, float dt) {
    const float dt0 = static_cast<float>(N) * dt;
    const float hi = static_cast<float>(N) + 0.5f;
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
            const float px = clampTrace(static_cast<float>(i) - dt0 * u(i, j), hi);
            const float py = clampTrace(static_cast<float>(j) - dt0 * v(i, j), hi);
            const int i0 = static_cast<int>(px);
            const int j0 = static_cast<int>(py);
            const float s1 = px - static_cast<float>(i0);
            const float s0 = 1.0f - s1;
            const float t1 = py - static_cast<float>(j0);
            const float t0 = 1.0f - t1;
            d(i, j) = s0 * (t0 * d0(i0, j0) + t1 * d0(i0, j0 + 1)) + s1 * (t0 * d0(i0 + 1, j0) + t1 * d0(i0 + 1, j0 + 1));
        }
    }
    setWalls(N, b, d);
}

void project(int N, Grid u, Grid v, Grid p, Grid div) {
    const float h = 1.0f / static_cast<float>(N);
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
            div(i, j) = -0.5f * h * (u(i + 1, j) - u(i - 1, j) + v(i, j + 1) - v(i, j - 1));
            p(i, j) = 0.0f;
        }
    }
    setWalls(N, 0, div);
    setWalls(N, 0, p);
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        relaxSweep(N, [&](int i, int j) {
            p(i, j) = (div(i, j) + p(i - 1, j) + p(i + 1, j) + p(i, j - 1) + p(i, j + 1)) / 4.0f;
        });
        setWalls(N, 0, p);
    }
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
            u(i, j) -= 0.5f * (p(i + 1, j) - p(i - 1, j)) / h;
            v(i, j) -= 0.5f * (p(i, j + 1) - p(i, j - 1)) / h;
        }
    }
    setWalls(N, 1, u);
    setWalls(N, 2, v);
}

}  // namespace

void FluidSolver::create(int gridSize) {
    N = gridSize > 0 ? gridSize : 0;
    const auto cells = static_cast<size_t>(N + 2) * static_cast<size_t>(N + 2);
    u.assign(cells, 0.0f);
    v.assign(cells, 0.0f);
    u0.assign(cells, 0.0f);
    v0.assign(cells, 0.0f);
    fluidImage.assign(static_cast<size_t>(N) * static_cast<size_t>(N) * 3, 0);
}

void FluidSolver::step(float viscosity, float dt) {
    if (N < 1) return;
    const int stride = N + 2;
    const Grid U{u.data(), stride}, V{v.data(), stride}, U0{u0.data(), stride}, V0{v0.data(), stride};

    // The source grids still hold the pressure and divergence of the last projection; they
    // are added like any source.
    addSource(N, u.data(), u0.data(), dt);
    addSource(N, v.data(), v0.data(), dt);
    diffuse(N, 1, U0, U, viscosity, dt);
    diffuse(N, 2, V0, V, viscosity, dt);
    project(N, U0, V0, U, V);
    advect(N, 1, U, U0, U0, V0, dt);
    advect(N, 2, V, V0, U0, V0, dt);
    project(N, U, V, U0, V0);
}

void FluidSolver::toImage(double gain) {
    for (int j = 0; j < N; ++j) {
        for (int i = 0; i < N; ++i) {
            const double x = u[static_cast<size_t>(index(i, j))];
            const double y = v[static_cast<size_t>(index(i, j))];
            double c = clamp01(std::sqrt(x * x + y * y) * gain);
            if (!(c >= 0.0)) c = 0.0;  // a speed that is not a number shows black
            const auto byte = static_cast<uint8_t>(255.0 * c);
            uint8_t* pixel = &fluidImage[3 * (static_cast<size_t>(j) * N + i)];
            pixel[0] = pixel[1] = pixel[2] = byte;
        }
    }
}
