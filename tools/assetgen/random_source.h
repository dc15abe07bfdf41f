#pragma once
// A small seeded generator for the asset pictures and the music (xorshift32 with a splitmix
// start). Every picture and instrument seeds its own, so changing one leaves the others' bytes
// alone.

#include <cstdint>

class RandomSource {
public:
    explicit RandomSource(uint32_t seed) {
        uint64_t z = seed + 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        state_ = static_cast<uint32_t>(z ^ (z >> 31)) | 1u;
    }

    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [0, 1).
    float uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    // Uniform in [-1, 1).
    float bipolar() { return 2.0f * uniform() - 1.0f; }
    int below(int n) { return static_cast<int>(uniform() * static_cast<float>(n)); }

private:
    uint32_t state_;
};
