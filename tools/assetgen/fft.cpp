/*
 * Transforms the samples in place: the first loop puts them in bit-reversed order, then passes of
 * doubling length combine neighbouring halves.
 */
#include "fft.h"

#include <cmath>
#include <utility>

void fft(std::vector<std::complex<float>>& data) {
    const size_t n = data.size();
    // j runs through the bit-reversed counterpart of i: with n = 8, i = 1 gives 4 and i = 3 gives
    // 6. Testing i < j swaps each pair just once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * 3.14159265358979323846 / static_cast<double>(len);
        const std::complex<float> step(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        for (size_t i = 0; i < n; i += len) {
            std::complex<float> w(1.0f, 0.0f);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<float> u = data[i + k];
                const std::complex<float> v = data[i + k + len / 2] * w;
                data[i + k] = u + v;
                data[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}
