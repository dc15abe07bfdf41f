#include "audio/sound.h"

#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "audio/spectrum.h"
#include "audio/track_prefetch.h"

namespace audio {

namespace {

struct TrackState {
    bool spectrumOn = false;
    float spectrum[kSpectrumSize] = {};

    // Playing from the track's opening while the rest decodes (see soundLoadTrack). The
    // device, before it mixes, or the show, whichever comes first once it is done, swaps the
    // rest in; both hold the track lock for it, and the show holds it to read the samples.
    bool restPending = false;
    std::string restError;  // why the rest could not be decoded; the opening then plays alone
};

TrackState gTrack;

// Swaps in the rest of a track that plays from its opening once it is decoded (with
// finished, the decoding thread has said it is: the result is a moment away at most). Called
// with the track locked. A rest that failed leaves the opening to play alone.
void takeRestOfTrackIfDone(bool finished = false) {
    if (!gTrack.restPending) return;
    std::optional<PrefetchedTrack> rest = takeRestOfTrack(finished);
    if (!rest) return;
    gTrack.restPending = false;
    if (rest->decoded) {
        platform::soundTrack() = std::move(rest->track);
    } else {
        gTrack.restError = rest->error;
    }
}

void takeRestBeforeMixing() { takeRestOfTrackIfDone(); }

uint64_t clampToTrack(uint64_t frame) {
    const uint64_t end = platform::soundTrack().frameCount();
    return frame < end ? frame : end;
}

// Frames played so far, once the frames up to there are decoded: while only the opening is
// in, a position at or past its end waits for the rest. Called without the track locked.
uint64_t decodedFramesPlayed() {
    uint64_t played = 0;
    {
        const platform::SoundTrackLock lock;
        played = platform::soundFramesPlayed();
        takeRestOfTrackIfDone();
        if (!gTrack.restPending || played < platform::soundTrack().frameCount()) return played;
    }
    // Without the lock, so that the device keeps playing meanwhile.
    waitForRestOfTrack();
    const platform::SoundTrackLock lock;
    takeRestOfTrackIfDone(true);
    return platform::soundFramesPlayed();  // the wait took time, and the device played on
}

}  // namespace

bool soundInit(int mixRate, SoundOutput output, std::string& error) {
    soundClose();
    return platform::openSoundOutput(mixRate, output, takeRestBeforeMixing, error);
}

void soundPrefetchTrack(const char* path) { prefetchTrack(path); }

bool soundLoadTrack(const char* path, std::string& error) {
    platform::DecodedTrack track;
    bool restPending = false;
    bool earlierRestPending = false;
    {
        // The rest of an earlier track is no longer wanted.
        const platform::SoundTrackLock lock;
        earlierRestPending = gTrack.restPending;
        gTrack.restPending = false;
    }
    if (earlierRestPending) dropTrackPrefetch();
    if (trackPrefetched(path)) {
        // Offline rendering waits for the whole track, so that a damaged one is refused
        // before any frame is made; live playback starts on the opening.
        PrefetchedTrack prefetched = takePrefetchedTrack(platform::soundOutput() == SoundOutput::Virtual);
        if (!prefetched.decoded) {
            error = prefetched.error;
            return false;
        }
        restPending = !prefetched.whole;
        track = std::move(prefetched.track);
    } else if (!platform::decodeOggFile(path, track, error)) {
        return false;
    }
    const platform::SoundTrackLock lock;
    platform::startSoundTrack(std::move(track));
    gTrack.restPending = restPending;
    gTrack.restError.clear();
    return true;
}

std::string soundTrackError() {
    const platform::SoundTrackLock lock;
    return gTrack.restError;
}

void soundPlay() { platform::playSound(); }

void soundPause() { platform::pauseSound(); }

bool soundPlaying() { return platform::soundPlaying(); }

void soundSetPosition(uint32_t frame) { platform::setSoundPosition(frame); }

void soundEnableSpectrum(bool enabled) { gTrack.spectrumOn = enabled; }

uint32_t soundPosition() {
    const uint64_t played = decodedFramesPlayed();
    const platform::SoundTrackLock lock;
    return static_cast<uint32_t>(clampToTrack(played));
}

bool soundFinished() {
    if (!platform::soundPlaying()) return false;
    const uint64_t played = decodedFramesPlayed();
    const platform::SoundTrackLock lock;
    const uint64_t end = platform::soundTrack().frameCount();
    return end > 0 && played >= end;
}

double soundTrackSeconds() {
    const platform::SoundTrackLock lock;
    takeRestOfTrackIfDone();
    const platform::DecodedTrack& track = platform::soundTrack();
    if (gTrack.restPending || track.rate <= 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(track.frameCount()) / track.rate;
}

int soundFrequency() {
    const platform::SoundTrackLock lock;
    return platform::soundTrack().rate;
}

const float* soundSpectrum() {
    // The position first: reading it may wait for the rest of the track. The track can only
    // grow meanwhile, from its opening to the whole, which starts the same.
    const uint32_t position = soundPosition();
    const platform::SoundTrackLock lock;
    const platform::DecodedTrack& track = platform::soundTrack();
    if (!gTrack.spectrumOn || track.frameCount() == 0) {
        std::memset(gTrack.spectrum, 0, sizeof gTrack.spectrum);
    } else {
        computeSpectrum(track.samples.data(), track.frameCount(), track.channels, position, gTrack.spectrum);
    }
    return gTrack.spectrum;
}

void soundSetVolume(int volume) { platform::setSoundVolume(volume); }

int soundVolume() { return platform::soundVolume(); }

void soundClose() {
    platform::closeSoundOutput();
    gTrack.spectrumOn = false;
    if (gTrack.restPending) {
        gTrack.restPending = false;
        dropTrackPrefetch();
    }
    gTrack.restError.clear();
}

}  // namespace audio
