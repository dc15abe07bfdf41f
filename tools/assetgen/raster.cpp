/*
 * Drawing and resampling on a raster of float colours. Dots and lines add light through addPixel,
 * which either wraps around the edges or drops what falls outside, so overlaps can exceed 1.
 * Nothing is limited to the 0..1 range until toBytes. Positions are in pixel units with pixel
 * centres at .5, a convention shared by the dots, the lines and the sampler.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace {

// The remainder of a negative number is negative or zero in C++, so it is shifted up: -1 with n =
// 8 gives 7.
int wrapIndex(int v, int n) {
    v %= n;
    return v < 0 ? v + n : v;
}

// One direction of a box blur over rows or columns: out[i] = mean of in[i - radius .. i + radius].
void blurLine(std::vector<Rgb>& line, int radius, bool wrap, std::vector<Rgb>& scratch) {
    const int n = static_cast<int>(line.size());
    // The line is overwritten as the window moves, so the original values must be read from a
    // copy.
    scratch.assign(line.begin(), line.end());
    const float norm = 1.0f / static_cast<float>(2 * radius + 1);
    auto fetch = [&](int i) -> Rgb {
        if (wrap) return scratch[wrapIndex(i, n)];
        // Without wrapping the edge pixel is repeated, so an even area stays even up to the
        // border.
        return scratch[std::clamp(i, 0, n - 1)];
    };
    Rgb sum;
    for (int i = -radius; i <= radius; ++i) sum = sum + fetch(i);
    // A running sum makes the cost per pixel independent of the radius. With radius 1 the sum
    // first covers -1..1; after output 0, pixel 2 enters and pixel -1 leaves.
    for (int i = 0; i < n; ++i) {
        line[i] = sum * norm;
        Rgb in = fetch(i + radius + 1);
        Rgb out = fetch(i - radius);
        sum = {sum.r + in.r - out.r, sum.g + in.g - out.g, sum.b + in.b - out.b};
    }
}

}  // namespace

void addPixel(Raster& r, int x, int y, Rgb c, bool wrap) {
    if (wrap) {
        x = wrapIndex(x, r.width);
        y = wrapIndex(y, r.height);
    } else if (x < 0 || y < 0 || x >= r.width || y >= r.height) {
        return;
    }
    r.at(x, y) = r.at(x, y) + c;
}

void addDot(Raster& r, float cx, float cy, float rad, Rgb c, bool wrap) {
    // The box is one pixel wider than the radius on each side to hold the soft rim.
    const int x0 = static_cast<int>(std::floor(cx - rad - 1));
    const int x1 = static_cast<int>(std::ceil(cx + rad + 1));
    const int y0 = static_cast<int>(std::floor(cy - rad - 1));
    const int y1 = static_cast<int>(std::ceil(cy + rad + 1));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Full inside, then a one-pixel soft rim, so small dots stay round.
            const float cover = std::clamp(rad + 0.5f - d, 0.0f, 1.0f);
            if (cover > 0) addPixel(r, x, y, c * cover, wrap);
        }
    }
}

void addLine(Raster& r, float x0, float y0, float x1, float y1, Rgb c0, Rgb c1, bool wrap) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float len = std::max(std::fabs(dx), std::fabs(dy));
    // About one step per pixel along the longer axis leaves no gaps. The minimum of 1 avoids
    // dividing by zero when both ends coincide.
    const int steps = std::max(1, static_cast<int>(std::ceil(len)));
    const bool steep = std::fabs(dy) > std::fabs(dx);
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float x = x0 + dx * t;
        const float y = y0 + dy * t;
        const Rgb c = mix(c0, c1, t);
        // Split each step between the two pixels across the line (Wu's method).
        if (steep) {
            // Moves to pixel-centre coordinates. x = 10.5 puts all the light in column 10, while x
            // = 11 shares it equally between columns 10 and 11; the two weights add up to 1, so
            // brightness stays even.
            const float fx = x - 0.5f;
            const int ix = static_cast<int>(std::floor(fx));
            const float w = fx - static_cast<float>(ix);
            const int iy = static_cast<int>(std::floor(y));
            addPixel(r, ix, iy, c * (1.0f - w), wrap);
            addPixel(r, ix + 1, iy, c * w, wrap);
        } else {
            const float fy = y - 0.5f;
            const int iy = static_cast<int>(std::floor(fy));
            const float w = fy - static_cast<float>(iy);
            const int ix = static_cast<int>(std::floor(x));
            addPixel(r, ix, iy, c * (1.0f - w), wrap);
            addPixel(r, ix, iy + 1, c * w, wrap);
        }
    }
}

// Blurring rows and then columns equals a square box blur at far less cost, and repeated passes
// come close to a Gaussian. Wrapping keeps a tiled picture free of seams.
void boxBlur(Raster& r, int radius, int passes, bool wrap) {
    std::vector<Rgb> line;
    std::vector<Rgb> scratch;
    for (int pass = 0; pass < passes; ++pass) {
        line.resize(static_cast<size_t>(r.width));
        for (int y = 0; y < r.height; ++y) {
            for (int x = 0; x < r.width; ++x) line[x] = r.at(x, y);
            blurLine(line, radius, wrap, scratch);
            for (int x = 0; x < r.width; ++x) r.at(x, y) = line[x];
        }
        line.resize(static_cast<size_t>(r.height));
        for (int x = 0; x < r.width; ++x) {
            for (int y = 0; y < r.height; ++y) line[y] = r.at(x, y);
            blurLine(line, radius, wrap, scratch);
            for (int y = 0; y < r.height; ++y) r.at(x, y) = line[y];
        }
    }
}

// Bilinear lookup: x = 1.0 lies between pixels 0 and 1 and mixes them equally. Positions beyond
// the edge take the edge colour. It reads just four pixels, so strong shrinking skips detail
// instead of averaging it.
Rgb sample(const Raster& r, float x, float y) {
    const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(r.width - 1));
    const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(r.height - 1));
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, r.width - 1);
    const int y1 = std::min(y0 + 1, r.height - 1);
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    return mix(mix(r.at(x0, y0), r.at(x1, y0), tx), mix(r.at(x0, y1), r.at(x1, y1), tx), ty);
}

// Packs rows top to bottom as R, G, B. Values are clamped before rounding so that overbright
// pixels become 255 instead of wrapping; 0.5 becomes 128.
std::vector<uint8_t> toBytes(const Raster& r) {
    std::vector<uint8_t> out(static_cast<size_t>(r.width) * r.height * 3);
    auto quant = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (size_t i = 0; i < r.pixels.size(); ++i) {
        out[3 * i + 0] = quant(r.pixels[i].r);
        out[3 * i + 1] = quant(r.pixels[i].g);
        out[3 * i + 2] = quant(r.pixels[i].b);
    }
    return out;
}
