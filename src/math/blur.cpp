#include "math/billboard.h"

namespace {

constexpr int kSide = 128;
constexpr int kFirst = 1;
constexpr int kLast = 13430;  // the kernel's lowest tap row stays inside the image

// Red byte of pixel p; the two taps before the start of the image read 0.
inline int red(const uint8_t* image, int p) { return p >= 0 ? image[3 * p] : 0; }

}  // namespace

void blur128(const uint8_t* src, uint8_t* dst) {
    // Taps relative to the written pixel n, whose kernel centre is three rows higher at
    // n + 3·128. Reads and writes go pixel by pixel in index order, so an in-place pass sees
    // at its (-3, -3) tap the value it wrote three pixels earlier.
    constexpr int c = 3 * kSide;
    for (int n = kFirst; n <= kLast; ++n) {
        const int m = n + c;
        const int sum = red(src, m - 3 * kSide - 3) + red(src, m - 3 * kSide) + red(src, m - 3 * kSide + 3) +
                        2 * red(src, m - kSide) + 2 * red(src, m + kSide) + red(src, m + 3 * kSide - 3) +
                        red(src, m + 3 * kSide) + red(src, m + 3 * kSide + 3) + red(src, m - 2) + red(src, m + 2) +
                        2 * red(src, m - 1) + 2 * red(src, m + 1);
        const auto grey = static_cast<uint8_t>(sum / 16);
        dst[3 * n] = grey;
        dst[3 * n + 1] = grey;
        dst[3 * n + 2] = grey;
    }
}
