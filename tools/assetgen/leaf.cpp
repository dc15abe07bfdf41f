#include <algorithm>
#include <cmath>

#include "pictures.h"
#include "value_noise.h"

namespace {
constexpr int kWidth = 256;
constexpr int kHeight = 512;
constexpr float kPi = 3.14159265f;

// The blade spans t = kBladeStart .. kBladeEnd of the height (t = 0 at the bottom row); the
// stem runs from the bottom edge into it.
constexpr float kBladeStart = 0.08f;
constexpr float kBladeEnd = 0.97f;
constexpr float kStemHalfWidth = 0.035f;

struct LeafPoint {
    float inside;  // coverage 0..1
    float across;  // 0 on the midrib, 1 at the edge of the blade
    float along;   // 0 at the blade's base, 1 at its tip
    bool stem;
};

float midrib(float s) { return 0.5f + 0.035f * std::sin(kPi * s) * s; }

float halfWidth(float s) {
    if (s <= 0 || s >= 1) return 0;
    // Ovate: widest a little below the middle, pointed at the tip.
    const float f = std::pow(s, 0.55f) * std::pow(1 - s, 0.9f);
    return 0.44f * f / 0.3815f * (1 + 0.025f * std::sin(38 * s));
}

LeafPoint locate(int px, int py) {
    const float u = (static_cast<float>(px) + 0.5f) / kWidth;
    const float t = 1.0f - (static_cast<float>(py) + 0.5f) / kHeight;
    const float s = (t - kBladeStart) / (kBladeEnd - kBladeStart);
    const float centre = midrib(std::clamp(s, 0.0f, 1.0f));
    const float hw = halfWidth(s);
    const float off = std::fabs(u - centre);
    // Horizontal distance to the outline, in pixels, for a one-pixel antialiased edge.
    const float blade = std::clamp((hw - off) * kWidth + 0.5f, 0.0f, 1.0f);
    const float stem = (t < kBladeStart + 0.05f) ? std::clamp((kStemHalfWidth - off) * kWidth + 0.5f, 0.0f, 1.0f) : 0.0f;
    LeafPoint p;
    p.inside = std::max(blade, stem);
    p.across = hw > 0 ? std::clamp(off / hw, 0.0f, 1.0f) : 1.0f;
    p.along = std::clamp(s, 0.0f, 1.0f);
    p.stem = stem > blade;
    return p;
}

}  // namespace

Raster drawLeafColour() {
    Raster r(kWidth, kHeight);
    const ValueNoise grain(1201, 64);
    const Rgb outside{0.12f, 0.3f, 0.08f};
    const Rgb edge{0.15f, 0.4f, 0.09f};
    const Rgb centre{0.4f, 0.72f, 0.2f};
    const Rgb rib{0.72f, 0.86f, 0.42f};
    const Rgb stem{0.38f, 0.48f, 0.16f};
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const LeafPoint p = locate(px, py);
            Rgb c = mix(centre, edge, std::sqrt(p.across));
            // Side veins leave the midrib and run up towards the edge.
            const float v = (p.along - 0.22f * p.across) * 13.0f;
            const float vein = std::max(0.0f, 1.0f - std::fabs(v - std::round(v)) * 9.0f) * (1.0f - p.across);
            c = mix(c, rib, 0.45f * vein);
            const float ribPixels = p.across * halfWidth(p.along) * kWidth;
            c = mix(c, rib, std::clamp(2.5f - ribPixels, 0.0f, 1.0f) * (1.0f - 0.5f * p.along));
            const float n = grain.fractal(px * 64.0f / kWidth, py * 128.0f / kHeight, 3, 0.5f);
            c = c * (0.85f + 0.3f * n);
            if (p.stem) c = stem;
            // Outside the leaf the colour goes on in dark green, so filtering along the cut-out
            // edge never pulls in black.
            r.at(px, py) = mix(outside, c, p.inside);
        }
    }
    return r;
}

Raster drawLeafMask() {
    Raster r(kWidth, kHeight);
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const float k = locate(px, py).inside;
            r.at(px, py) = Rgb{k, k, k};
        }
    }
    return r;
}
