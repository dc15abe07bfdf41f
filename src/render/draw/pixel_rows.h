#pragma once
// Turning a read of the framebuffer (rows from the bottom) into rows from the top, with as
// many components a pixel as the caller asked for.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace draw {

// source: height rows of width pixels of sourceComponents bytes, tight, the bottom row first;
// out: the same rows, the top row first, components (3 or 4, at most sourceComponents) a pixel.
inline void copyRowsTopFirst(const uint8_t* source, int sourceComponents, int width, int height, int components,
                             uint8_t* out) {
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t sourceRow = w * static_cast<std::size_t>(sourceComponents);
    const std::size_t outRow = w * static_cast<std::size_t>(components);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = source + static_cast<std::size_t>(height - 1 - y) * sourceRow;
        uint8_t* line = out + static_cast<std::size_t>(y) * outRow;
        if (components == sourceComponents) {
            std::memcpy(line, in, outRow);
            continue;
        }
        if (sourceComponents == 4 && components == 3) {
            // The common case (RGBA read, RGB wanted) byte by byte: a call per pixel would
            // cost more than the copy.
            for (std::size_t x = 0; x < w; ++x) {
                line[3 * x] = in[4 * x];
                line[3 * x + 1] = in[4 * x + 1];
                line[3 * x + 2] = in[4 * x + 2];
            }
            continue;
        }
        for (std::size_t x = 0; x < w; ++x)
            std::memcpy(line + x * static_cast<std::size_t>(components), in + x * static_cast<std::size_t>(sourceComponents),
                        static_cast<std::size_t>(components));
    }
}

}  // namespace draw
