#pragma once
// In-place radix-2 complex FFT (size a power of two), for the preview spectrogram.

#include <complex>
#include <vector>

void fft(std::vector<std::complex<float>>& data);
