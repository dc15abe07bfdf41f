#pragma once
// The sound stand-in: one track, decoded into memory, played once on the audio device at
// the mixing rate (platform/sound_device.h). Live playback starts on the track's opening
// while the rest decodes (audio/track_prefetch.h); the position waits for the frames it
// reaches. The frequency is the track's rate; the volume runs 0..255; the spectrum is
// computed at the position (audio/spectrum.h).

#include <cstdint>
#include <string>

#include "platform/sound_device.h"

namespace audio {

using platform::SoundOutput;

// Opens the output. Returns false with the reason when no device can be opened.
bool soundInit(int mixRate, SoundOutput output, std::string& error);
// Starts decoding the track on a thread of its own, so that the decoding overlaps other
// start-up work; the next soundLoadTrack of the same path takes the result (and its error).
void soundPrefetchTrack(const char* path);
// Decodes the track (or takes the prefetched one). Returns false with the reason. On the
// virtual output the whole prefetched track is waited for; on a device only its first
// seconds, and the rest is taken in as it is done (a position past what is decoded waits for
// it), so playback starts sooner.
bool soundLoadTrack(const char* path, std::string& error);
// Why the rest of a track that started on its opening could not be decoded; empty when
// nothing went wrong. The opening then plays alone.
std::string soundTrackError();
void soundPlay();
void soundPause();
bool soundPlaying();
void soundSetPosition(uint32_t frame);
void soundEnableSpectrum(bool enabled);
// Frames of the track played so far (never past its end).
uint32_t soundPosition();
// The track has been played to its last frame.
bool soundFinished();
// The track's rate in frames per second; 0 before a track is loaded.
int soundFrequency();
// The length of the whole track in seconds, once it is all decoded (live playback decodes
// the rest while the opening plays); +infinity until then, and without a track.
double soundTrackSeconds();
// 512 values at the current position; all zero while the analysis is off.
const float* soundSpectrum();
void soundSetVolume(int volume);
int soundVolume();
// Stops the device and frees the track; safe to call more than once.
void soundClose();

}  // namespace audio
