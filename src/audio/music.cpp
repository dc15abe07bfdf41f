#include "audio/music.h"

#include <cstring>
#include <string>

#include "audio/sound.h"
#include "audio/spectrum.h"
#include "common/frame_input.h"
#include "common/startup_failure.h"

namespace {

platform::SoundOutput soundOutput(MusicOutput output) {
    switch (output) {
        case MusicOutput::Device: return platform::SoundOutput::Device;
        case MusicOutput::Silent: return platform::SoundOutput::SilentDevice;
        case MusicOutput::Virtual: return platform::SoundOutput::Virtual;
    }
    return platform::SoundOutput::Device;
}

[[noreturn]] void failToLoad(const std::string& error) {
    platform::soundClose();
    const std::string text = std::string("Cannot load the music file \"") + kMusicFile + "\": " + error;
    failStartup(text.c_str(), "ERROR", platform::MessageIcon::Stop, "");
}

}  // namespace

void startMusic(MusicOutput output) {
    std::string error;
    if (!platform::soundInit(kMixRate, soundOutput(output), error)) {
        // The technical reason, then what to do about it (failStartup prefixes the first line).
        const std::string detail = "cannot start the sound device (" + error +
                                   ")\nhalvex3: to play the show without sound, start it with --no-sound";
        failStartup("Problem initializing FMod. \nProgram will now exit.", "Halvex 3. Tarvelon !  ",
                    platform::MessageIcon::Information, detail);
    }
    if (!platform::soundLoadTrack(kMusicFile, error)) failToLoad(error);
    platform::soundPlay();
    platform::soundSetPosition(0);
    platform::soundEnableSpectrum(true);
}

void checkMusicTrack() {
    const std::string error = platform::soundTrackError();  // a copy: closing the sound clears it
    if (!error.empty()) failToLoad(error);
}

void prefetchMusic() { platform::soundPrefetchTrack(kMusicFile); }

uint32_t musicPosition() { return platform::soundPosition(); }

int musicFrequency() { return platform::soundFrequency(); }

bool musicEnded() { return platform::soundFinished(); }

void captureSpectrum(FrameInput& input) {
    const float* values = platform::soundSpectrum();
    std::memcpy(input.spectrum, values, sizeof input.spectrum);
}

void setMusicVolume(int volume) { platform::soundSetVolume(volume); }

void closeMusic() { platform::soundClose(); }
