#include <algorithm>
#include <cmath>

#include "pictures.h"
#include "value_noise.h"

namespace {
constexpr int kSize = 512;
constexpr float kPi = 3.14159265f;

struct Dir {
    float x, y, z;
};

float smoothstep(float e0, float e1, float v) {
    const float t = std::clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The surroundings seen in direction d (eye space: y up, the viewer looking along -z).
Rgb environment(Dir d, const ValueNoise& clouds, const ValueNoise& hills) {
    const float elevation = d.y;
    const float azimuth = std::atan2(d.x, -d.z);  // -pi..pi, 0 straight ahead

    // Hills: a ragged band just above the horizon; their height repeats around the circle.
    const float a = (azimuth + kPi) / (2 * kPi) * 16.0f;
    const float hill = 0.015f + 0.11f * std::pow(hills.fractal(a, 0.5f, 4, 0.5f), 2.0f);

    Rgb c;
    if (elevation > hill) {
        const float h = std::clamp(elevation, 0.0f, 1.0f);
        const Rgb zenith{0.08f, 0.2f, 0.52f};
        const Rgb low{0.72f, 0.82f, 0.95f};
        c = mix(low, zenith, std::pow(h, 0.6f));
        // Clouds: noise on a plane above the viewer, thinning out towards the horizon.
        const float px = d.x / (h + 0.12f);
        const float pz = d.z / (h + 0.12f);
        const float n = clouds.fractal(px * 1.3f + 20.0f, pz * 1.3f + 20.0f, 5, 0.55f);
        const float cover = smoothstep(0.5f, 0.75f, n) * smoothstep(0.02f, 0.25f, h);
        c = mix(c, Rgb{0.95f, 0.95f, 0.97f}, 0.8f * cover);
    } else if (elevation > 0) {
        // Distant hills, hazy blue, lighter at their foot.
        const float k = elevation / hill;
        c = mix(Rgb{0.55f, 0.6f, 0.7f}, Rgb{0.28f, 0.34f, 0.48f}, k);
    } else {
        // Ground: dark and slightly green, brighter and hazier near the horizon.
        const float depth = std::clamp(-elevation, 0.0f, 1.0f);
        c = mix(Rgb{0.42f, 0.42f, 0.38f}, Rgb{0.03f, 0.06f, 0.05f}, std::pow(depth, 0.4f));
        const float n = clouds.fractal(d.x / (depth + 0.05f) * 2 + 5, d.z / (depth + 0.05f) * 2 + 5, 4, 0.5f);
        c = c * (0.8f + 0.4f * n);
    }

    // A bright glow along the horizon.
    c = c + Rgb{1.0f, 0.88f, 0.7f} * (0.75f * std::exp(-std::fabs(elevation) * 22.0f));

    // The sun, high on the left, with a wide warm halo.
    const Dir sun{-0.45f, 0.55f, -0.70f};
    const float len = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
    const float cosSun = std::max(0.0f, (d.x * sun.x + d.y * sun.y + d.z * sun.z) / len);
    c = c + Rgb{1.0f, 0.95f, 0.85f} * (1.6f * std::pow(cosSun, 400.0f));
    c = c + Rgb{1.0f, 0.8f, 0.55f} * (0.3f * std::pow(cosSun, 12.0f));
    return c;
}

}  // namespace

Raster drawEnvironmentMap() {
    Raster r(kSize, kSize);
    const ValueNoise clouds(1101, 1024);
    const ValueNoise hills(1102, 16);
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            // Sphere-map lookup in reverse: the picture's point (s, t) (t up) is the mirror
            // ball's normal (x, y, sqrt(1 - x^2 - y^2)); the view ray (0, 0, -1) reflects off it.
            float x = 2.0f * (static_cast<float>(px) + 0.5f) / kSize - 1.0f;
            float y = 1.0f - 2.0f * (static_cast<float>(py) + 0.5f) / kSize;
            float d2 = x * x + y * y;
            if (d2 > 0.999f) {
                // Outside the ball: continue its rim, so filtering at the edge finds no black.
                const float k = std::sqrt(0.999f / d2);
                x *= k;
                y *= k;
                d2 = 0.999f;
            }
            const float nz = std::sqrt(1.0f - d2);
            const Dir refl{2 * nz * x, 2 * nz * y, 2 * nz * nz - 1};
            r.at(px, py) = environment(refl, clouds, hills);
        }
    }
    return r;
}
