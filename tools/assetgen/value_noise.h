#pragma once
// Smooth value noise on a lattice that repeats every `period` cells, so pictures built from it
// tile without seams. Values in [0, 1].

#include <cstdint>
#include <vector>

class ValueNoise {
public:
    ValueNoise(uint32_t seed, int period);

    // Noise at (x, y) in lattice cells.
    float at(float x, float y) const;
    // Sum of `octaves` octaves, each twice the frequency and `gain` times the weight of the
    // previous one, normalised back to [0, 1]. The period doubles with the frequency, so the
    // sum keeps tiling at the base period.
    float fractal(float x, float y, int octaves, float gain) const;

private:
    float lattice(int x, int y) const;

    int period_;
    std::vector<float> values_;
};
