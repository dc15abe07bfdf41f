/*
 * Draws the test pattern pixel by pixel from normalised coordinates, with no randomness.
 */
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace {
constexpr int kSize = 512;
constexpr float kPi = 3.14159265f;

// Three cosines a third of a turn apart. h = 0 gives (1, 0.25, 0.25), a soft red, and h = 1
// returns to it, so the sweep closes on itself.
Rgb hue(float h) {
    auto channel = [&](float offset) {
        return 0.5f + 0.5f * std::cos(2 * kPi * (h - offset));
    };
    return Rgb{channel(0.0f), channel(1.0f / 3.0f), channel(2.0f / 3.0f)};
}

}  // namespace

Raster drawPatternCard() {
    Raster r(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kSize;
            const float v = (static_cast<float>(y) + 0.5f) / kSize;
            // A hue sweep across, darkening down, under a checkerboard and rings.
            Rgb c = hue(u) * (1.0f - 0.7f * v);
            if (((x / 32) + (y / 32)) % 2 == 0) c = c * 0.6f;
            const float dx = u - 0.5f;
            const float dy = v - 0.5f;
            const float ring = std::cos(std::sqrt(dx * dx + dy * dy) * 60.0f);
            // White appears where the cosine exceeds 0.75, which makes thin rings; at a crest it
            // covers 60 %.
            c = mix(c, Rgb{1, 1, 1}, std::clamp(ring * 4.0f - 3.0f, 0.0f, 1.0f) * 0.6f);
            r.at(x, y) = c;
        }
    }
    return r;
}
