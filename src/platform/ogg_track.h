#pragma once
// A music track decoded whole into memory: interleaved signed 16-bit frames at the track's
// own rate and channel count.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct DecodedTrack {
    std::vector<int16_t> samples;
    int channels = 0;
    int rate = 0;
    size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Decodes an Ogg Vorbis file with libvorbisfile. Returns false with the reason.
bool decodeOggFile(const char* path, DecodedTrack& track, std::string& error);

// The same, handing the track decoded so far to onOpening once, as soon as it holds
// openingSeconds of sound (not at all when the whole track is shorter, or fails before), so
// that playback can start while the rest decodes.
bool decodeOggFile(const char* path, DecodedTrack& track, std::string& error, double openingSeconds,
                   const std::function<void(DecodedTrack)>& onOpening);

}  // namespace platform
