#pragma once
// Stable-fluids velocity solver on an N x N interior grid (N = 64 in the show), single
// precision, 20 Gauss-Seidel sweeps, reflecting walls. Cell (i, j) is element i + (N+2)·j,
// i the column (x), j the row (y).

#include <cstdint>
#include <vector>

// The side of the show's fluid grid, and so of its image (fluidImage).
inline constexpr int kFluidImageSize = 64;

struct FluidSolver {
    int N = 0;
    std::vector<uint8_t> fluidImage;  // N x N RGB, row-major, three equal bytes per pixel
    std::vector<float> u, v;          // velocity
    std::vector<float> u0, v0;        // sources, also scratch; never cleared between steps
    // Scratch of the relaxation sweeps: a grid and its source stored by anti-diagonals.
    std::vector<float> relaxWork, relaxSource;

    FluidSolver() = default;
    explicit FluidSolver(int gridSize) { create(gridSize); }

    // Allocates and zeroes every grid and the image.
    void create(int gridSize);
    int index(int i, int j) const { return i + (N + 2) * j; }

    void step(float viscosity, float dt);
    void toImage(double gain);
};
