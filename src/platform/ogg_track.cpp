#include "platform/ogg_track.h"

#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace platform {

bool decodeOggFile(const char* path, DecodedTrack& track, std::string& error) {
    return decodeOggFile(path, track, error, 0.0, {});
}

bool decodeOggFile(const char* path, DecodedTrack& track, std::string& error, double openingSeconds,
                   const std::function<void(DecodedTrack)>& onOpening) {
    track = DecodedTrack{};
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    OggVorbis_File vf;
    if (ov_open_callbacks(file, &vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        std::fclose(file);
        error = "not an Ogg Vorbis file";
        return false;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels <= 0 || info->rate <= 0) {
        ov_clear(&vf);
        error = "the file has no usable audio stream";
        return false;
    }
    track.channels = info->channels;
    track.rate = static_cast<int>(info->rate);
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (total > 0) track.samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(track.channels));
    const size_t openingSamples = static_cast<size_t>(openingSeconds * track.rate) * static_cast<size_t>(track.channels);
    bool openingHanded = !onOpening;

    char buffer[16384];
    int section = 0;
    for (;;) {
        const long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the data: keep what follows
        if (got < 0) {
            ov_clear(&vf);
            error = "the audio data is damaged";
            track = DecodedTrack{};
            return false;
        }
        const size_t count = static_cast<size_t>(got) / sizeof(int16_t);
        const size_t old = track.samples.size();
        track.samples.resize(old + count);
        std::memcpy(track.samples.data() + old, buffer, count * sizeof(int16_t));
        if (!openingHanded && track.samples.size() >= openingSamples && track.frameCount() > 0) {
            openingHanded = true;
            DecodedTrack opening;
            opening.channels = track.channels;
            opening.rate = track.rate;
            opening.samples.assign(track.samples.begin(),
                                   track.samples.begin() + static_cast<std::ptrdiff_t>(
                                                               track.frameCount() * static_cast<size_t>(track.channels)));
            onOpening(std::move(opening));
        }
    }
    ov_clear(&vf);
    // A chained stream may change its layout; keep whole frames only.
    track.samples.resize(track.frameCount() * static_cast<size_t>(track.channels));
    if (track.samples.empty()) {
        error = "the file holds no audio";
        return false;
    }
    return true;
}

}  // namespace platform
