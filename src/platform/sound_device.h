#pragma once
// The audio device: one track played once at the mixing rate (signed 16-bit stereo),
// resampled from the track's own rate. The playback position is counted in the track's
// frames and interpolated between device callbacks with the high-resolution counter; the
// volume runs 0..255.
//
// The virtual output opens no device: the position follows the (virtual) counter from the
// moment playback starts, which is what offline rendering needs.

#include <cstdint>
#include <string>

#include "platform/ogg_track.h"

namespace platform {

enum class SoundOutput {
    Device,        // the system's audio device
    SilentDevice,  // SDL's dummy driver: nothing heard, position at real-time pace
    Virtual,       // no device at all; position from the counter
};

// Called by the device before it mixes each block, with the track locked: it may replace the
// track by a longer one that starts the same.
using BeforeMixHook = void (*)();

// Opens the output (closing an earlier one). Returns false with the reason when no device
// can be opened.
bool openSoundOutput(int mixRate, SoundOutput output, BeforeMixHook beforeMix, std::string& error);
// Stops the device, stops playing and frees the track; safe to call more than once.
void closeSoundOutput();
SoundOutput soundOutput();

// Holds the device lock (when there is a device) so that the track may be read or replaced
// while the device plays. Locks nest.
class SoundTrackLock {
public:
    SoundTrackLock();
    ~SoundTrackLock();
    SoundTrackLock(const SoundTrackLock&) = delete;
    SoundTrackLock& operator=(const SoundTrackLock&) = delete;
};

// The track the device plays. Read or replace it only under a SoundTrackLock.
DecodedTrack& soundTrack();
// Makes track the one played, stopped at its first frame. Called under a SoundTrackLock.
void startSoundTrack(DecodedTrack track);

void playSound();
// Stops playing where it is; the position then reads what setSoundPosition last set.
void pauseSound();
bool soundPlaying();
void setSoundPosition(uint32_t frame);
// Frames of the track played so far, not limited to the track's length.
uint64_t soundFramesPlayed();
void setSoundVolume(int volume);
int soundVolume();

}  // namespace platform
