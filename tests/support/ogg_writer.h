#pragma once
// Writes real Ogg Vorbis files for the tests (libvorbisenc), from interleaved float samples
// in [-1, 1].

#include <functional>
#include <string>
#include <vector>

// Returns false when the encoder or the file fails.
bool writeOggVorbis(const std::string& path, int rate, int channels, const std::vector<float>& interleaved,
                    float quality = 0.6f);

// A sine of the given frequency and amplitude on every channel.
std::vector<float> sineSamples(int rate, int channels, double seconds, double frequency, double amplitude);
