#pragma once
// In-place iterative radix-2 complex FFT (forward, no scaling). Size must be a power of two.

#include <complex>
#include <vector>

namespace audio {

void fft(std::vector<std::complex<double>>& data);

}  // namespace audio
