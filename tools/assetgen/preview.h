#pragma once
// Pictures for a person to judge the assets at a glance: a contact sheet of every texture as
// written, and a spectrogram of the music with the show's time line marked on it.

#include <string>

#include "lettering.h"
#include "synth.h"

bool writeContactSheet(const std::string& texturesDir, const std::string& outPath, const Lettering& face);

// Time across (10 pixels a second), log frequency up (30 Hz .. 16 kHz). Under it, two curves
// over time: the loudness (RMS, dB) and the strength of the show's spectrum displacement
// (the mean of 0.28·spectrum[low bin] + 0.14·spectrum[40..80 bin] over the picture rows).
bool writeSpectrogram(const StereoBuffer& audio, const std::string& outPath, const Lettering& face);
