/*
 * Fills one square table with random values at construction; every query then only reads it,
 * blending the four entries around a point and summing octaves by weight.
 */
#include "value_noise.h"

#include <cmath>

#include "random_source.h"

namespace {
// The lattice is large enough for every octave used here (base period up to 16, six octaves).
constexpr int kLatticeSize = 1024;
}  // namespace

ValueNoise::ValueNoise(uint32_t seed, int period) : period_(period) {
    RandomSource rng(seed);
    values_.resize(static_cast<size_t>(kLatticeSize) * kLatticeSize);
    for (float& v : values_) v = rng.uniform();
}

float ValueNoise::lattice(int x, int y) const {
    // The mask wraps negative indices too, but works only while kLatticeSize is a power of two.
    x &= kLatticeSize - 1;
    y &= kLatticeSize - 1;
    return values_[static_cast<size_t>(y) * kLatticeSize + x];
}

float ValueNoise::at(float x, float y) const { return fractal(x, y, 1, 1.0f); }

float ValueNoise::fractal(float x, float y, int octaves, float gain) const {
    float sum = 0;
    float weight = 1;
    float total = 0;
    int period = period_;
    for (int o = 0; o < octaves; ++o) {
        const float fx = std::floor(x);
        const float fy = std::floor(y);
        int ix = static_cast<int>(fx);
        int iy = static_cast<int>(fy);
        float tx = x - fx;
        float ty = y - fy;
        // Smoothstep flattens the slope at cell borders, hiding creases: 0.25 becomes 0.15625.
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        auto cell = [&](int cx, int cy) {
            // Wrapping precedes the octave offset, so opposite edges read the same entries; with
            // period 4, cell -1 gives remainder -1, then 3.
            cx %= period;
            cy %= period;
            if (cx < 0) cx += period;
            if (cy < 0) cy += period;
            // Each octave reads its own part of the lattice.
            return lattice(cx + 97 * o, cy + 61 * o);
        };
        const float a = cell(ix, iy), b = cell(ix + 1, iy);
        const float c = cell(ix, iy + 1), d = cell(ix + 1, iy + 1);
        sum += weight * ((a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty);
        total += weight;
        weight *= gain;
        x *= 2;
        y *= 2;
        period *= 2;
    }
    // Dividing by the summed weights keeps the range; octaves must be at least 1, or total is
    // zero.
    return sum / total;
}
