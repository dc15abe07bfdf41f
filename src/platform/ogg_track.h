#pragma once
// A music track decoded whole into memory: interleaved signed 16-bit frames at the track's
// own rate and channel count.

#include <cstdint>
#include <functional>
#include <memory>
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

// Decodes an Ogg Vorbis file a piece at a time, for a program that has no thread to decode
// on and must keep answering between pieces (a web page draws its progress bar meanwhile).
class OggTrackDecoder {
public:
    OggTrackDecoder();
    ~OggTrackDecoder();
    OggTrackDecoder(const OggTrackDecoder&) = delete;
    OggTrackDecoder& operator=(const OggTrackDecoder&) = delete;

    // Opens the file and reads its layout. Returns false with the reason.
    bool open(const char* path, std::string& error);

    enum class Step { More, Done, Failed };
    // Decodes at least minFrames more frames (fewer at the end of the track). Done once the
    // whole track is in; Failed with the reason when the data is damaged or holds no audio.
    Step decode(size_t minFrames, std::string& error);

    // The track decoded so far.
    const DecodedTrack& track() const { return track_; }
    // Takes the track out; the decoder is then empty.
    DecodedTrack take();
    // The share of the track decoded so far, 0..1; 0 when the file does not say its length.
    double progress() const;

private:
    struct File;
    std::unique_ptr<File> file_;
    DecodedTrack track_;
    uint64_t totalFrames_ = 0;
};

}  // namespace platform
