#include "show/fluid_solver.h"

#include <cmath>
#include <cstddef>
#include <cstring>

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

// The same grid stored by anti-diagonals: cell (i, j) at (i + j)·(N+2) + i. The cells of one
// anti-diagonal lie side by side, and so do the four neighbours of each.
struct DiagonalGrid {
    float* data;
    int stride;
    float& operator()(int i, int j) const { return data[(i + j) * stride + i]; }
};

// Reflecting walls: b = 1 mirrors the x-velocity at the left and right walls, b = 2 the
// y-velocity at the bottom and top walls, b = 0 copies; corners average their neighbours.
template <typename G>
void setWalls(int N, int b, G x) {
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

// Four floats at once; each lane is computed with the same operations, in the same order, as
// a single float, so a lane's result is the same bits.
typedef float Floats4 __attribute__((vector_size(16)));

inline Floats4 load4(const float* p) {
    Floats4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, Floats4 v) { std::memcpy(p, &v, sizeof v); }

// How one Gauss-Seidel relaxation updates a cell from its source value and its left, right,
// lower and upper neighbours. The sums keep the order of the plain formula.
struct DiffusionUpdate {
    float a, denominator;
    template <typename T>
    T operator()(T source, T left, T right, T down, T up) const {
        return (source + a * (((left + right) + down) + up)) / denominator;
    }
};

struct PressureUpdate {
    template <typename T>
    T operator()(T source, T left, T right, T down, T up) const {
        // Dividing by 4 and multiplying by 0.25 are both exact scalings: the same bits.
        return ((((source + left) + right) + down) + up) * 0.25f;
    }
};

// kSweeps Gauss-Seidel sweeps in place over the interior, each followed by the walls of kind
// b, with the result of the plain order (i outermost, then j) bit for bit: there each cell
// sees the new values of its left (i - 1) and lower (j - 1) neighbours and the old values of
// the other two. Those two new ones lie on the anti-diagonal i + j - 1 and the two old ones on
// i + j + 1, so going through the anti-diagonals in order, every cell of one at once, gives
// each cell the same four values. On the grid stored by anti-diagonals the cells of one, and
// each of their neighbours, are contiguous: an anti-diagonal is a few vector loads, the update
// and vector stores. x and source are copied into the diagonal grids (work, workSource) and x
// back at the end.
template <typename Update>
void relax(int N, int b, Grid x, Grid source, Update update, std::vector<float>& work, std::vector<float>& workSource) {
    const int S = N + 2;
    const size_t cells = static_cast<size_t>(2 * N + 3) * static_cast<size_t>(S);
    if (work.size() < cells) work.assign(cells, 0.0f);
    if (workSource.size() < cells) workSource.assign(cells, 0.0f);
    const DiagonalGrid d{work.data(), S}, ds{workSource.data(), S};
    for (int j = 0; j <= N + 1; ++j) {
        for (int i = 0; i <= N + 1; ++i) {
            d(i, j) = x(i, j);
            ds(i, j) = source(i, j);
        }
    }
    float* const w = work.data();
    const float* const ws = workSource.data();
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        for (int diagonal = 2; diagonal <= 2 * N; ++diagonal) {
            // Cells (i, diagonal - i) with both coordinates in 1..N, at diagonal·S + i.
            const int first = diagonal - N > 1 ? diagonal - N : 1;
            const int last = diagonal - 1 < N ? diagonal - 1 : N;
            int at = diagonal * S + first;
            const int end = diagonal * S + last + 1;
            for (; at + 4 <= end; at += 4)
                store4(w + at, update(load4(ws + at), load4(w + at - S - 1), load4(w + at + S + 1), load4(w + at - S),
                                      load4(w + at + S)));
            for (; at < end; ++at) w[at] = update(ws[at], w[at - S - 1], w[at + S + 1], w[at - S], w[at + S]);
        }
        setWalls(N, b, d);
    }
    for (int j = 0; j <= N + 1; ++j)
        for (int i = 0; i <= N + 1; ++i) x(i, j) = d(i, j);
}

void diffuse(int N, int b, Grid x, Grid x0, float visc, float dt, std::vector<float>& work,
             std::vector<float>& workSource) {
    const float a = static_cast<float>(N * N) * dt * visc;
    relax(N, b, x, x0, DiffusionUpdate{a, 1.0f + 4.0f * a}, work, workSource);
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

void project(int N, Grid u, Grid v, Grid p, Grid div, std::vector<float>& work, std::vector<float>& workSource) {
    const float h = 1.0f / static_cast<float>(N);
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
            div(i, j) = -0.5f * h * (u(i + 1, j) - u(i - 1, j) + v(i, j + 1) - v(i, j - 1));
            p(i, j) = 0.0f;
        }
    }
    setWalls(N, 0, div);
    setWalls(N, 0, p);
    relax(N, 0, p, div, PressureUpdate{}, work, workSource);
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
    diffuse(N, 1, U0, U, viscosity, dt, relaxWork, relaxSource);
    diffuse(N, 2, V0, V, viscosity, dt, relaxWork, relaxSource);
    project(N, U0, V0, U, V, relaxWork, relaxSource);
    advect(N, 1, U, U0, U0, V0, dt);
    advect(N, 2, V, V0, U0, V0, dt);
    project(N, U, V, U0, V0, relaxWork, relaxSource);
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
