/*
 * Plays one decoded track through an SDL audio callback, or merely keeps time for it when the
 * output is virtual. All state sits in one global: openSoundOutput prepares it, startSoundTrack
 * hands over the samples, and playSound lets fillBuffer mix them and count the device frames it
 * delivers. soundFramesPlayed turns that count, refined by the performance counter, into a
 * position in the track. The callback runs on SDL's own thread, which is why changes to a running
 * device's state are made under the device lock.
 */
#include "platform/sound_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio_driver_messages.h"
#include "platform/counter.h"

namespace platform {

namespace {

struct DeviceState {
    SoundOutput output = SoundOutput::Device;
    bool audioStarted = false;
    SDL_AudioDeviceID device = 0;
    int mixRate = 44100;
    BeforeMixHook beforeMix = nullptr;

    // Shared with the device callback; guarded by SDL_LockAudioDevice.
    DecodedTrack track;
    bool playing = false;
    uint64_t baseFrame = 0;         // track frame at which the current run started
    uint64_t deviceFrames = 0;      // device frames delivered since then
    uint64_t anchorFrames = 0;      // device frames delivered before the last callback
    uint64_t anchorCount = 0;       // performance counter at the last callback
    int volume = 255;

    // Virtual output: counter value when the run started.
    int64_t virtualStart = 0;
};

DeviceState gSound;

// How far the track advances per device frame: a 22050 Hz track on a 44100 Hz device gives 0.5.
double trackFramesPerDeviceFrame() {
    return gSound.mixRate > 0 ? static_cast<double>(gSound.track.rate) / gSound.mixRate : 0.0;
}

void fillBuffer(void*, Uint8* stream, int length) {
    // SDL holds the device lock around this callback.
    if (gSound.beforeMix) gSound.beforeMix();
    auto* out = reinterpret_cast<int16_t*>(stream);
    // A stereo frame takes 4 bytes, so a block of 4096 bytes holds 1024 frames.
    const int frames = length / static_cast<int>(2 * sizeof(int16_t));
    const DecodedTrack& track = gSound.track;
    // Read after the hook has run, since the hook may have put a longer track in place.
    const size_t trackFrames = track.frameCount();
    const double step = trackFramesPerDeviceFrame();
    const double gain = gSound.volume / 255.0;
    for (int i = 0; i < frames; ++i) {
        int16_t left = 0, right = 0;
        if (gSound.playing && trackFrames > 0) {
            // Computed afresh from the frame count rather than by adding up steps, so rounding
            // errors do not build up. With baseFrame 1000, deviceFrames 1024, i 1 and step 0.5 the
            // position is 1512.5: halfway between track frames 1512 and 1513.
            const double pos = static_cast<double>(gSound.baseFrame) + static_cast<double>(gSound.deviceFrames + i) * step;
            const size_t f0 = static_cast<size_t>(pos);
            if (f0 < trackFrames) {
                // The last frame has no successor and is blended with itself. Beyond it the output
                // is silent, though deviceFrames keeps counting.
                const size_t f1 = f0 + 1 < trackFrames ? f0 + 1 : f0;
                const double t = pos - static_cast<double>(f0);
                const int16_t* a = &track.samples[f0 * track.channels];
                const int16_t* b = &track.samples[f1 * track.channels];
                // A mono track feeds both sides from its one channel; with more than two channels,
                // just the first two are heard.
                const int rc = track.channels > 1 ? 1 : 0;
                const double l = (a[0] + (b[0] - a[0]) * t) * gain;
                const double r = (a[rc] + (b[rc] - a[rc]) * t) * gain;
                left = static_cast<int16_t>(std::clamp(l, -32768.0, 32767.0));
                right = static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0));
            }
        }
        out[2 * i] = left;
        out[2 * i + 1] = right;
    }
    // The anchor is the count before this block, so that the reported position moves through the
    // block as time passes instead of jumping to its end.
    gSound.anchorFrames = gSound.deviceFrames;
    gSound.anchorCount = SDL_GetPerformanceCounter();
    // Silent blocks delivered while not playing are left out, or they would move the position.
    if (gSound.playing) gSound.deviceFrames += static_cast<uint64_t>(frames);
}

}  // namespace

bool openSoundOutput(int mixRate, SoundOutput output, BeforeMixHook beforeMix, std::string& error) {
    // This also drops the earlier track, so a track has to be handed over after opening, not
    // before.
    closeSoundOutput();
    gSound.output = output;
    gSound.mixRate = mixRate;
    gSound.beforeMix = beforeMix;
    gSound.volume = 255;
    if (output == SoundOutput::Virtual) return true;
    // Set before the audio subsystem starts, because SDL chooses its driver then.
    if (output == SoundOutput::SilentDevice) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    silenceAudioDriverMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio system: ") + SDL_GetError();
        return false;
    }
    // Noted before the device is opened, so that closeSoundOutput also quits the subsystem if
    // opening fails.
    gSound.audioStarted = true;
    SDL_AudioSpec want{};
    want.freq = mixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fillBuffer;
    SDL_AudioSpec have{};
    // Allowing no changes (the last 0) makes SDL convert to the hardware's format itself, so
    // fillBuffer can count on 16-bit stereo at mixRate. The device starts out paused.
    gSound.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (gSound.device == 0) {
        error = std::string("no audio device: ") + SDL_GetError();
        closeSoundOutput();
        return false;
    }
    return true;
}

void closeSoundOutput() {
    if (gSound.device) {
        SDL_CloseAudioDevice(gSound.device);
        gSound.device = 0;
    }
    if (gSound.audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gSound.audioStarted = false;
    }
    // With the device closed no callback can run, so the rest is reset without the lock.
    gSound.playing = false;
    gSound.track = DecodedTrack{};
    gSound.baseFrame = gSound.deviceFrames = gSound.anchorFrames = 0;
}

SoundOutput soundOutput() { return gSound.output; }

SoundTrackLock::SoundTrackLock() {
    if (gSound.device) SDL_LockAudioDevice(gSound.device);
}

SoundTrackLock::~SoundTrackLock() {
    if (gSound.device) SDL_UnlockAudioDevice(gSound.device);
}

DecodedTrack& soundTrack() { return gSound.track; }

void startSoundTrack(DecodedTrack track) {
    gSound.track = std::move(track);
    gSound.playing = false;
    gSound.baseFrame = gSound.deviceFrames = gSound.anchorFrames = 0;
}

void playSound() {
    {
        const SoundTrackLock lock;
        if (gSound.track.frameCount() == 0) return;
    }
    if (gSound.output == SoundOutput::Virtual) {
        gSound.playing = true;
        gSound.virtualStart = readCounter();
        return;
    }
    if (!gSound.device) return;
    SDL_LockAudioDevice(gSound.device);
    gSound.playing = true;
    // Zeroing the counts makes the run start at baseFrame, whatever was delivered before.
    gSound.deviceFrames = gSound.anchorFrames = 0;
    gSound.anchorCount = SDL_GetPerformanceCounter();
    SDL_UnlockAudioDevice(gSound.device);
    // Unpaused last, so that a paused device's first callback already finds the new run's state.
    SDL_PauseAudioDevice(gSound.device, 0);
}

void pauseSound() {
    if (gSound.device) {
        SDL_PauseAudioDevice(gSound.device, 1);
        SDL_LockAudioDevice(gSound.device);
    }
    gSound.playing = false;
    if (gSound.device) SDL_UnlockAudioDevice(gSound.device);
}

bool soundPlaying() { return gSound.playing; }

// Begins a new run at the given frame without touching the playing flag, so a seek neither starts
// nor stops playback.
void setSoundPosition(uint32_t frame) {
    if (gSound.output == SoundOutput::Virtual) {
        gSound.baseFrame = frame;
        gSound.virtualStart = readCounter();
        return;
    }
    if (gSound.device) SDL_LockAudioDevice(gSound.device);
    gSound.baseFrame = frame;
    gSound.deviceFrames = gSound.anchorFrames = 0;
    gSound.anchorCount = SDL_GetPerformanceCounter();
    if (gSound.device) SDL_UnlockAudioDevice(gSound.device);
}

uint64_t soundFramesPlayed() {
    if (!gSound.playing) return gSound.baseFrame;
    if (gSound.output == SoundOutput::Virtual) {
        const int64_t ticks = readCounter() - gSound.virtualStart;
        // Half a second of ticks on a 44100 Hz track gives 22050 frames; a counter that reads
        // earlier than virtualStart counts as 0.
        const double frames = std::floor(static_cast<double>(ticks) * gSound.track.rate / counterFrequency());
        const uint64_t played = frames > 0 ? static_cast<uint64_t>(frames) : 0;
        return gSound.baseFrame + played;
    }
    if (!gSound.device) return 0;
    SDL_LockAudioDevice(gSound.device);
    const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - gSound.anchorCount) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    // Capped at the last block's length, so a late callback makes the position wait rather than
    // run past what was delivered. For a 1024-frame block at 44100 Hz, 10 ms give 441 frames,
    // while 50 ms would give 2205 and are held at 1024.
    const double sinceAnchor = std::min(seconds * gSound.mixRate,
                                        static_cast<double>(gSound.deviceFrames - gSound.anchorFrames));
    const double deviceFrames = static_cast<double>(gSound.anchorFrames) + std::max(0.0, sinceAnchor);
    const uint64_t base = gSound.baseFrame;
    SDL_UnlockAudioDevice(gSound.device);
    return base + static_cast<uint64_t>(deviceFrames * trackFramesPerDeviceFrame());
}

void setSoundVolume(int volume) {
    // The limits keep the gain in fillBuffer between 0 and 1.
    const int v = std::clamp(volume, 0, 255);
    if (gSound.device) SDL_LockAudioDevice(gSound.device);
    gSound.volume = v;
    if (gSound.device) SDL_UnlockAudioDevice(gSound.device);
}

int soundVolume() { return gSound.volume; }

}  // namespace platform
