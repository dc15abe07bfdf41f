/*
 * Decodes Ogg Vorbis through libvorbisfile into one growing vector of 16-bit samples. open reads
 * the layout, each decode call appends a piece, and take hands the result over and empties the
 * decoder; a set file_ marks a track as open. decodeOggFile drives that cycle in a loop and can
 * hand out a copy of the opening on the way.
 */
#include "platform/ogg_track.h"

#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace platform {

struct OggTrackDecoder::File {
    OggVorbis_File vf{};
    bool opened = false;  // vf owns the file and is cleared with it
    ~File() {
        if (opened) ov_clear(&vf);
    }
};

OggTrackDecoder::OggTrackDecoder() = default;
// Defined here because unique_ptr needs the complete File type to destroy it, and the header only
// declares it.
OggTrackDecoder::~OggTrackDecoder() = default;

bool OggTrackDecoder::open(const char* path, std::string& error) {
    // Cleared first, so a failed open leaves an empty decoder, not the previous track.
    file_.reset();
    track_ = DecodedTrack{};
    totalFrames_ = 0;
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    auto opened = std::make_unique<File>();
    if (ov_open_callbacks(file, &opened->vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        // A stream that failed to open leaves the file with us.
        std::fclose(file);
        error = "not an Ogg Vorbis file";
        return false;
    }
    // From here the File destructor closes the file, so the return below needs no fclose.
    opened->opened = true;
    const vorbis_info* info = ov_info(&opened->vf, -1);
    if (!info || info->channels <= 0 || info->rate <= 0) {
        error = "the file has no usable audio stream";
        return false;
    }
    track_.channels = info->channels;
    track_.rate = static_cast<int>(info->rate);
    // Negative when the stream cannot be seeked; totalFrames_ then stays 0 and progress reports 0.
    // A known length lets the samples be reserved once instead of regrown.
    const ogg_int64_t total = ov_pcm_total(&opened->vf, -1);
    if (total > 0) {
        totalFrames_ = static_cast<uint64_t>(total);
        track_.samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(track_.channels));
    }
    file_ = std::move(opened);
    return true;
}

OggTrackDecoder::Step OggTrackDecoder::decode(size_t minFrames, std::string& error) {
    if (!file_) {
        error = "no track is open";
        return Step::Failed;
    }
    // Counted from what is already held: with 10000 frames in and minFrames 4096, reading goes on
    // to at least 14096 unless the track ends. A minFrames of 0 returns More without reading.
    const size_t target = track_.frameCount() + minFrames;
    char buffer[16384];
    int section = 0;
    while (track_.frameCount() < target) {
        // Asks for little-endian, 2-byte, signed samples; got is a byte count, 0 at the end of the
        // stream or a negative error code.
        const long got = ov_read(&file_->vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) {
            // Only the file goes; track_ stays for take. Another decode call after this fails, as
            // no track is open.
            file_.reset();
            // A chained stream may change its layout; keep whole frames only.
            track_.samples.resize(track_.frameCount() * static_cast<size_t>(track_.channels));
            if (track_.samples.empty()) {
                error = "the file holds no audio";
                return Step::Failed;
            }
            return Step::Done;
        }
        if (got == OV_HOLE) continue;  // a gap in the data: keep what follows
        if (got < 0) {
            file_.reset();
            track_ = DecodedTrack{};
            error = "the audio data is damaged";
            return Step::Failed;
        }
        // A full buffer of 16384 bytes is 8192 samples, or 4096 stereo frames.
        const size_t count = static_cast<size_t>(got) / sizeof(int16_t);
        const size_t old = track_.samples.size();
        track_.samples.resize(old + count);
        std::memcpy(track_.samples.data() + old, buffer, count * sizeof(int16_t));
    }
    return Step::More;
}

DecodedTrack OggTrackDecoder::take() {
    file_.reset();
    totalFrames_ = 0;
    return std::exchange(track_, DecodedTrack{});
}

double OggTrackDecoder::progress() const {
    if (totalFrames_ == 0) return 0.0;
    const double share = static_cast<double>(track_.frameCount()) / static_cast<double>(totalFrames_);
    // Capped because the frames decoded may exceed the length the file stated.
    return share < 1.0 ? share : 1.0;
}

bool decodeOggFile(const char* path, DecodedTrack& track, std::string& error) {
    return decodeOggFile(path, track, error, 0.0, {});
}

bool decodeOggFile(const char* path, DecodedTrack& track, std::string& error, double openingSeconds,
                   const std::function<void(DecodedTrack)>& onOpening) {
    track = DecodedTrack{};
    OggTrackDecoder decoder;
    if (!decoder.open(path, error)) return false;
    // About a buffer's worth a step, as one ov_read gives at most.
    constexpr size_t kStepFrames = 4096;
    // A reference into the decoder, so its counts grow with each decode call.
    const DecodedTrack& sofar = decoder.track();
    // 2.5 seconds at 44100 Hz is 110250 frames.
    const size_t openingFrames = static_cast<size_t>(openingSeconds * sofar.rate);
    // An empty callback counts as already handed over, so no opening is copied.
    bool openingHanded = !onOpening;
    for (;;) {
        const OggTrackDecoder::Step step = decoder.decode(kStepFrames, error);
        if (step == OggTrackDecoder::Step::Failed) return false;
        if (step == OggTrackDecoder::Step::Done) break;
        if (!openingHanded && sofar.frameCount() >= openingFrames && sofar.frameCount() > 0) {
            openingHanded = true;
            DecodedTrack opening;
            opening.channels = sofar.channels;
            opening.rate = sofar.rate;
            // A copy, because the decoder goes on appending to its own samples while the receiver
            // uses this one.
            opening.samples.assign(sofar.samples.begin(),
                                   sofar.samples.begin() + static_cast<std::ptrdiff_t>(
                                                               sofar.frameCount() * static_cast<size_t>(sofar.channels)));
            onOpening(std::move(opening));
        }
    }
    track = decoder.take();
    return true;
}

}  // namespace platform
