/*
 * Reorders the input by bit-reversed index, then merges it in place through butterfly passes of
 * doubling length, so no second buffer is needed.
 */
#include "audio/fft.h"

#include <cmath>
#include <utility>

namespace audio {

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    if (n < 2) return;
    // Bit-reversal permutation.
    for (size_t i = 1, j = 0; i < n; ++i) {
        // j counts along with i in mirrored binary: set bits are cleared from the top down, then
        // the first clear one is set. For n = 8 it runs 4, 2, 6, 1, 5, 3, 7.
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    constexpr double kTwoPi = 6.283185307179586476925286766559;
    for (size_t len = 2; len <= n; len <<= 1) {
        const size_t half = len / 2;
        for (size_t k = 0; k < half; ++k) {
            // Exact twiddles per k (no recurrence), so accuracy does not drift with size.
            const double angle = -kTwoPi * static_cast<double>(k) / static_cast<double>(len);
            const std::complex<double> w(std::cos(angle), std::sin(angle));
            for (size_t start = 0; start < n; start += len) {
                const std::complex<double> u = a[start + k];
                const std::complex<double> v = a[start + k + half] * w;
                a[start + k] = u + v;
                a[start + k + half] = u - v;
            }
        }
    }
}

}  // namespace audio
