#pragma once
// The calls of the show into the sound stand-in: start of playback, the per-frame position,
// frequency and spectrum, the volume of the fade-out, and the close at the end.

#include <cstdint>

struct FrameInput;

inline constexpr const char* kMusicFile = "music//[Vantrel] Orrinade.ogg";
inline constexpr int kMixRate = 44100;

enum class MusicOutput {
    Device,  // the system's audio device
    Silent,  // no sound heard; the position still runs in real time
    Virtual, // offline rendering: the position follows the virtual counter
};

// Opens the output, loads and starts the track at its first frame, switches the spectrum
// analysis on. A missing device or an unloadable track ends the program with a message.
void startMusic(MusicOutput output);

// Starts decoding the track in the background while the pictures load; startMusic takes
// the result, and reports a missing or damaged file then, in its usual place.
void prefetchMusic();

// Live playback starts while the end of the track is still decoding: a track found damaged
// there ends the program as an unloadable one does at start (exit status 1).
void checkMusicTrack();

// Stops the music at the given frame of the track: the position reads that frame until
// playMusicFrom. A live start at a later moment holds the music there while the show goes
// through the frames before it.
void holdMusicAt(uint32_t frame);
// Plays on from the given frame.
void playMusicFrom(uint32_t frame);

uint32_t musicPosition();
int musicFrequency();
// The whole track has been played (its position no longer moves).
bool musicEnded();
// Where the decoded track ends, in seconds; +infinity while that is not known yet (live
// playback decodes the rest of the track while the opening plays).
double musicEndTime();
// Copies the spectrum at the current position into input.spectrum.
void captureSpectrum(FrameInput& input);
// 0..255, for all of the show's sound.
void setMusicVolume(int volume);
void closeMusic();
