#pragma once
// A floating-point RGB picture, the working surface of every generated texture. Row 0 is the
// top of the picture, as in a JPEG file.

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a * (1.0f - t) + b * t; }

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Raster() = default;
    Raster(int w, int h, Rgb fill = {}) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

    Rgb& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Adds colour c·coverage at (x, y); coordinates wrap around when wrap is set (tileable pictures),
// otherwise points outside are dropped.
void addPixel(Raster& r, int x, int y, Rgb c, bool wrap);

// Adds a soft round dot of radius rad (pixels) centred at (cx, cy), brightest in its middle.
void addDot(Raster& r, float cx, float cy, float rad, Rgb c, bool wrap);

// Adds an antialiased line one pixel wide from (x0, y0) to (x1, y1) whose colour runs from c0 to c1.
void addLine(Raster& r, float x0, float y0, float x1, float y1, Rgb c0, Rgb c1, bool wrap);

// Separable box blur of the given radius, applied passes times (three passes look Gaussian).
void boxBlur(Raster& r, int radius, int passes, bool wrap);

// Bilinear sample at picture coordinates (pixel centres at integer + 0.5), clamped at the border.
Rgb sample(const Raster& r, float x, float y);

// 8-bit RGB, top row first, each channel clamped to [0, 255] and rounded.
std::vector<uint8_t> toBytes(const Raster& r);
