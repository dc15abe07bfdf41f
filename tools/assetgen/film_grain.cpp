#include <algorithm>
#include <cmath>

#include "pictures.h"
#include "random_source.h"
#include "value_noise.h"

namespace {
constexpr int kSize = 512;
constexpr float kPi = 3.14159265f;

// A hair: a short, smoothly curling thread.
void addHair(Raster& r, RandomSource& rng) {
    float x = rng.range(0, kSize);
    float y = rng.range(0, kSize);
    float angle = rng.range(0, 2 * kPi);
    float turn = rng.range(-0.08f, 0.08f);
    const int steps = 20 + rng.below(70);
    const float bright = rng.range(0.45f, 0.85f);
    for (int i = 0; i < steps; ++i) {
        turn += rng.range(-0.02f, 0.02f);
        angle += turn;
        const float nx = x + std::cos(angle);
        const float ny = y + std::sin(angle);
        // Fainter towards both ends.
        const float k = std::sin(kPi * static_cast<float>(i) / static_cast<float>(steps));
        const Rgb c = Rgb{1.0f, 0.97f, 0.9f} * (bright * (0.35f + 0.65f * k));
        addLine(r, x, y, nx, ny, c, c, true);
        x = nx;
        y = ny;
    }
}

// A scratch: a thin line down the whole picture that wavers a little and fades in and out.
void addScratch(Raster& r, RandomSource& rng) {
    const float x0 = rng.range(0, kSize);
    const float wobble = rng.range(0.5f, 3.0f);
    const float phase = rng.range(0, 2 * kPi);
    const float bright = rng.range(0.15f, 0.45f);
    const float fadePhase = rng.range(0, 2 * kPi);
    const int fadeCycles = 1 + rng.below(3);
    for (int y = 0; y < kSize; ++y) {
        // Whole cycles over the height so the scratch joins itself when tiled.
        const float t = static_cast<float>(y) / kSize;
        const float x = x0 + wobble * std::sin(2 * kPi * t + phase);
        const float fade = 0.5f + 0.5f * std::sin(2 * kPi * fadeCycles * t + fadePhase);
        const float k = bright * std::max(0.0f, fade * 1.4f - 0.3f);
        const Rgb c = Rgb{0.95f, 0.95f, 1.0f} * k;
        addLine(r, x, static_cast<float>(y), x, static_cast<float>(y + 1), c, c, true);
    }
}

// A speck of dust: one to three overlapping dots.
void addDust(Raster& r, RandomSource& rng) {
    const float x = rng.range(0, kSize);
    const float y = rng.range(0, kSize);
    const int parts = 1 + rng.below(3);
    const float bright = rng.range(0.5f, 1.0f);
    for (int i = 0; i < parts; ++i) {
        const float rad = rng.range(0.3f, 1.6f);
        addDot(r, x + rng.range(-1.5f, 1.5f), y + rng.range(-1.5f, 1.5f), rad, Rgb{1, 1, 0.95f} * bright, true);
    }
}

}  // namespace

Raster drawFilmGrain() {
    Raster r(kSize, kSize);
    RandomSource rng(3001);
    const ValueNoise blotches(3002, 8);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Grain: faint per-pixel noise over slowly varying blotches, all near black.
            const float blot = blotches.fractal(x * 8.0f / kSize, y * 8.0f / kSize, 3, 0.5f);
            const float g = 0.012f * rng.uniform() + 0.02f * std::max(0.0f, blot - 0.45f);
            r.at(x, y) = Rgb{g, g, g * 0.95f};
        }
    }
    for (int i = 0; i < 140; ++i) addDust(r, rng);
    for (int i = 0; i < 12; ++i) addHair(r, rng);
    for (int i = 0; i < 4; ++i) addScratch(r, rng);
    return r;
}
