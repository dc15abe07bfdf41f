#pragma once
// Encodes a stereo track as Ogg Vorbis (variable bit rate).

#include <string>

#include "synth.h"

// quality: libvorbis's VBR quality, -0.1 .. 1.0. Returns false (message on stderr) on failure.
bool writeOggVorbis(const std::string& path, const StereoBuffer& audio, float quality, const std::string& title,
                    const std::string& artist);
