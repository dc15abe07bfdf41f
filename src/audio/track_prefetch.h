#pragma once
// The track decoded on a thread of its own while the show loads its pictures, opening
// first: its first seconds are handed over as soon as they are decoded, so that live
// playback need not wait for the whole, and the rest follows.
//
// The rest waits a moment after the opening is handed over, so that the window, the driver
// and the first frames have the processor to themselves; anyone who needs it sooner lets it
// go at once.

#include <optional>
#include <string>

#include "platform/ogg_track.h"

namespace audio {

// Seconds of sound that live playback waits for: the rest decodes hundreds of times faster
// than it plays, so it is in long before the opening has played.
inline constexpr double kOpeningSeconds = 8.0;

struct PrefetchedTrack {
    platform::DecodedTrack track;
    bool decoded = false;
    std::string error;
    bool whole = false;  // the track itself, not only its opening
};

// Starts decoding path (dropping an earlier prefetch). Without a thread to be had, nothing
// is prefetched.
void prefetchTrack(const char* path);
// Hands over a track decoded beforehand by the caller (a program without threads decodes it
// in pieces between frames): the next load of this path takes it as it would a prefetch.
void provideDecodedTrack(const char* path, platform::DecodedTrack track);
// A prefetch of this path is there to be taken.
bool trackPrefetched(const char* path);
// Takes the prefetched track: with whole, lets the rest go at once and waits for the whole
// track; else waits for its opening (the whole when it is shorter, or failed before).
PrefetchedTrack takePrefetchedTrack(bool whole);
// The rest of a track taken by its opening, once it is decoded: with finished, the decoding
// thread has said it is done (see waitForRestOfTrack), so this waits a moment at most;
// without, nothing while it is still decoding.
std::optional<PrefetchedTrack> takeRestOfTrack(bool finished);
// Lets the rest go and waits until the decoding thread has finished.
void waitForRestOfTrack();
// Ends a prefetch nobody will take any more: lets its rest go and waits for its thread.
void dropTrackPrefetch();

}  // namespace audio
