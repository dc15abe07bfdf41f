/*
 * Runs the show's one music track on top of the audio layer. startMusic opens the output, loads
 * the track and sets it playing; the position, spectrum and volume calls then pass through to that
 * layer. An output that cannot be opened or a track that cannot be decoded ends in failStartup.
 */
#include "audio/music.h"

#include <cstring>
#include <string>

#include "audio/sound.h"
#include "audio/spectrum.h"
#include "common/data_file_name.h"
#include "common/frame_input.h"
#include "common/startup_failure.h"

namespace {

audio::SoundOutput soundOutput(MusicOutput output) {
    switch (output) {
        case MusicOutput::Device: return audio::SoundOutput::Device;
        case MusicOutput::Silent: return audio::SoundOutput::SilentDevice;
        case MusicOutput::Virtual: return audio::SoundOutput::Virtual;
    }
    // Reached only by a value outside the enumerators, which falls back to the audible device.
    return audio::SoundOutput::Device;
}

[[noreturn]] void failToLoad(const std::string& error) {
    // Closing the sound also clears the stored track error, so error must refer to a string of the
    // caller's own.
    audio::soundClose();
    const std::string text = "Cannot load the music file \"" + dataFileName(kMusicFile) + "\": " + error;
    failStartup(text.c_str(), "ERROR", platform::MessageIcon::Stop, "");
}

}  // namespace

void startMusic(MusicOutput output) {
    std::string error;
    if (!audio::soundInit(kMixRate, soundOutput(output), error)) {
        // The technical reason, then what to do about it (failStartup prefixes the first line).
        const std::string detail = "cannot start the sound device (" + error +
                                   ")\nhalvex3: to play the show without sound, start it with --no-sound";
        failStartup("Problem initializing FMod. \nProgram will now exit.", "Halvex 3. Tarvelon !  ",
                    platform::MessageIcon::Information, detail);
    }
    if (!audio::soundLoadTrack(kMusicFile, error)) failToLoad(error);
    audio::soundPlay();
    audio::soundSetPosition(0);
    // soundClose switches the analysis off, so each start has to switch it on again; until then
    // the spectrum reads as zeros.
    audio::soundEnableSpectrum(true);
}

void checkMusicTrack() {
    const std::string error = audio::soundTrackError();  // a copy: closing the sound clears it
    if (!error.empty()) failToLoad(error);
}

void prefetchMusic() { audio::soundPrefetchTrack(kMusicFile); }

void holdMusicAt(uint32_t frame) {
    // Paused before the seek, so that playback does not run on from the frame just set.
    if (audio::soundPlaying()) audio::soundPause();
    audio::soundSetPosition(frame);
}

void playMusicFrom(uint32_t frame) {
    audio::soundSetPosition(frame);
    audio::soundPlay();
}

uint32_t musicPosition() { return audio::soundPosition(); }

int musicFrequency() { return audio::soundFrequency(); }

bool musicEnded() { return audio::soundFinished(); }

double musicEndTime() { return audio::soundTrackSeconds(); }

void captureSpectrum(FrameInput& input) {
    // This can block until the rest of the track is decoded. The values lie in a buffer that the
    // next call overwrites, hence the copy.
    const float* values = audio::soundSpectrum();
    std::memcpy(input.spectrum, values, sizeof input.spectrum);
}

void setMusicVolume(int volume) { audio::soundSetVolume(volume); }

void closeMusic() { audio::soundClose(); }
