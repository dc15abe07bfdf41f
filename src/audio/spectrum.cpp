/*
 * Turns the stretch of track just before a position into magnitudes: frames are mixed to mono,
 * windowed, transformed and scaled. Only the window table outlives a call; it is built on first
 * use.
 */
#include "audio/spectrum.h"

#include <cmath>
#include <complex>
#include <vector>

#include "audio/fft.h"

namespace audio {

namespace {

struct HannWindow {
    double w[kSpectrumWindow];
    HannWindow() {
        constexpr double kTwoPi = 6.283185307179586476925286766559;
        // Dividing by the full window length makes the weights sum to exactly half of it, 512,
        // which the scale after the transform relies on.
        for (int n = 0; n < kSpectrumWindow; ++n) w[n] = 0.5 - 0.5 * std::cos(kTwoPi * n / kSpectrumWindow);
    }
};

}  // namespace

void computeSpectrum(const int16_t* samples, size_t frameCount, int channels, uint64_t position,
                     float out[kSpectrumSize]) {
    static const HannWindow hann;
    std::vector<std::complex<double>> buffer(kSpectrumWindow);
    const double mixScale = channels > 0 ? 1.0 / (32768.0 * channels) : 0.0;
    // Signed, because an early position starts the window before the track: position 100 gives
    // -924, and frames -924 to -1 stay zero.
    const int64_t first = static_cast<int64_t>(position) - kSpectrumWindow;
    for (int n = 0; n < kSpectrumWindow; ++n) {
        const int64_t frame = first + n;
        double mono = 0.0;
        if (frame >= 0 && static_cast<uint64_t>(frame) < frameCount && samples) {
            const int16_t* f = samples + static_cast<size_t>(frame) * static_cast<size_t>(channels);
            long sum = 0;
            for (int c = 0; c < channels; ++c) sum += f[c];
            mono = static_cast<double>(sum) * mixScale;
        }
        buffer[n] = mono * hann.w[n];
    }
    fft(buffer);
    // A sine of amplitude A at a bin centre gives |X[k]| = A/2 * sum(w) = A * N / 4.
    constexpr double kScale = 4.0 / kSpectrumWindow;
    for (int k = 0; k < kSpectrumSize; ++k) {
        const double m = std::abs(buffer[k]) * kScale;
        out[k] = static_cast<float>(m < 0.0 ? 0.0 : (m > 1.0 ? 1.0 : m));
    }
}

}  // namespace audio
