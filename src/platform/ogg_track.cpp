#include "platform/ogg_track.h"

#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

bool decodeOggFile(const char* path, DecodedTrack& track, std::string& error) {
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
