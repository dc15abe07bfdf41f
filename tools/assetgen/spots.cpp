#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace {

// Distance from the picture's centre, 1 at the middle of an edge.
float radius(int px, int py, int size) {
    const float h = static_cast<float>(size) * 0.5f;
    const float x = (static_cast<float>(px) + 0.5f - h) / h;
    const float y = (static_cast<float>(py) + 0.5f - h) / h;
    return std::sqrt(x * x + y * y);
}

float smoothstep(float e0, float e1, float v) {
    const float t = std::clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

Raster drawSoftSpot() {
    constexpr int kSize = 256;
    Raster r(kSize, kSize);
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            // A bell that reaches exactly zero at 0.95 of the half-size, so the billboard's
            // square outline never shows.
            const float d = std::min(radius(px, py, kSize) / 0.95f, 1.0f);
            const float k = std::pow(1.0f - d * d, 2.5f);
            r.at(px, py) = Rgb{k, k, k};
        }
    }
    return r;
}

Raster drawRoundShape() {
    constexpr int kSize = 256;
    Raster r(kSize, kSize);
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            const float d = radius(px, py, kSize);
            const float k = 1.0f - smoothstep(0.62f, 0.9f, d);
            r.at(px, py) = Rgb{k, k, k};
        }
    }
    return r;
}
