#pragma once
// Constant tables shared by the decoder's stages.

#include <cstdint>

// Natural (row-major) position of each zig-zag index.
extern const uint8_t kJpegNaturalOrder[64];

// AAN scale factors: kAanScale[8u + v] is the nearest integer to 16384 * s(u) * s(v), with
// s(0) = 1 and s(k) = sqrt(2) * cos(k * pi / 16). The fast path folds them into its
// quantisation tables.
extern const uint16_t kAanScale[64];

// Prescaled fast-path quantisation entry for raw value q at natural position p.
inline uint16_t prescaleQuant(uint32_t q, int p) { return static_cast<uint16_t>((q * kAanScale[p] + 2048u) >> 12); }
