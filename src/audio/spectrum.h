#pragma once
// The music spectrum the picture reads: 512 magnitudes of a 1024-point FFT (Hann window) of
// the mono mix of the 1024 samples up to a playback position, scaled so that a full-scale
// sine at a bin's centre reads 1.0 there, clamped to [0, 1]. Samples before the start or
// past the end of the track count as silence. Playback and offline rendering both use it,
// so the picture does not depend on the audio device.

#include <cstddef>
#include <cstdint>

namespace audio {

inline constexpr int kSpectrumSize = 512;
inline constexpr int kSpectrumWindow = 1024;

// samples: interleaved signed 16-bit frames; position: frame index (the window ends just
// before it).
void computeSpectrum(const int16_t* samples, size_t frameCount, int channels, uint64_t position,
                     float out[kSpectrumSize]);

}  // namespace audio
