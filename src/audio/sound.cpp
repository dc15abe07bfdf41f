#include "audio/sound.h"

#include <SDL2/SDL.h>
#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>

#include "audio/spectrum.h"
#include "platform/counter.h"
#include "platform/ogg_track.h"

namespace platform {

namespace {

struct SoundState {
    SoundOutput output = SoundOutput::Device;
    bool audioStarted = false;
    SDL_AudioDeviceID device = 0;
    int mixRate = 44100;
    DecodedTrack track;
    bool spectrumOn = false;
    float spectrum[kSpectrumSize] = {};

    // Shared with the device callback; guarded by SDL_LockAudioDevice.
    bool playing = false;
    uint64_t baseFrame = 0;         // track frame at which the current run started
    uint64_t deviceFrames = 0;      // device frames delivered since then
    uint64_t anchorFrames = 0;      // device frames delivered before the last callback
    uint64_t anchorCount = 0;       // performance counter at the last callback
    int volume = 255;

    // Virtual output: counter value when the run started.
    int64_t virtualStart = 0;

    // Playing from the track's opening while the rest decodes (see soundLoadTrack). The
    // device callback or the show, whichever comes first once it is done, swaps the rest in;
    // both hold the device lock for it, and the show holds it to read the samples.
    bool restPending = false;
    std::string restError;  // why the rest could not be decoded; the opening then plays alone
};

SoundState gSound;

// A track decoded on a thread of its own while the show loads its pictures. Its opening is
// handed over first, so that live playback need not wait for the whole.
struct PrefetchedTrack {
    DecodedTrack track;
    bool decoded = false;
    std::string error;
    bool whole = false;  // the track itself, not only its opening
};

// Seconds of sound that live playback waits for: the rest decodes hundreds of times faster
// than it plays, so it is in long before the opening has played.
constexpr double kOpeningSeconds = 8.0;

// The rest of a prefetched track waits a moment after its opening is handed over, so that
// the window, the driver and the first frames have the processor to themselves; anyone who
// needs the rest sooner lets it go at once.
struct RestGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;  // the rest may decode
    bool done = false;  // the decoding thread has finished

    void letGo() {
        const std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    void finish() {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        changed.notify_all();
    }
};

constexpr auto kRestDelay = std::chrono::seconds(1);

std::string gPrefetchPath;
std::future<PrefetchedTrack> gPrefetchOpening;  // the opening, or the whole when shorter or failed
std::future<PrefetchedTrack> gPrefetch;         // the whole track
std::shared_ptr<RestGate> gRestGate;

// Defined after gPrefetch, so destroyed before it: a program that ends while the rest is
// held back lets it go, and the wait for the thread in gPrefetch's destructor ends.
struct RestGateAtExit {
    ~RestGateAtExit() {
        if (gRestGate) gRestGate->letGo();
    }
} gRestGateAtExit;

// Holds the device lock (when there is a device) while the track is read or swapped.
class TrackLock {
public:
    TrackLock() {
        if (gSound.device) SDL_LockAudioDevice(gSound.device);
    }
    ~TrackLock() {
        if (gSound.device) SDL_UnlockAudioDevice(gSound.device);
    }
    TrackLock(const TrackLock&) = delete;
    TrackLock& operator=(const TrackLock&) = delete;
};

// Swaps in the rest of a track that plays from its opening once it is decoded (with
// finished, the decoding thread has said it is: the result is a moment away at most). Called
// with the track locked. A rest that failed leaves the opening to play alone.
void takeRestOfTrackIfDone(bool finished = false) {
    if (!gSound.restPending) return;
    if (!finished && gPrefetch.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    PrefetchedTrack rest = gPrefetch.get();
    gSound.restPending = false;
    if (rest.decoded) {
        gSound.track = std::move(rest.track);
    } else {
        gSound.restError = rest.error;
    }
}

// Ends a prefetch nobody will take any more: lets its rest go and waits for its thread.
// Called with no rest pending, so the device callback no longer touches gPrefetch.
void dropPrefetch() {
    if (gRestGate) gRestGate->letGo();
    gPrefetchOpening = {};
    gPrefetch = {};
    gRestGate = {};
}

// The show needs frames past the opening, and the rest was not in when it looked: lets the
// rest go and waits for it (without the lock, so that the device keeps playing meanwhile).
void waitForRestOfTrack() {
    if (!gRestGate) return;
    gRestGate->letGo();
    std::unique_lock<std::mutex> lock(gRestGate->mutex);
    gRestGate->changed.wait(lock, [] { return gRestGate->done; });
}

double trackFramesPerDeviceFrame() {
    return gSound.mixRate > 0 ? static_cast<double>(gSound.track.rate) / gSound.mixRate : 0.0;
}

void fillBuffer(void*, Uint8* stream, int length) {
    // SDL holds the device lock around this callback.
    takeRestOfTrackIfDone();
    auto* out = reinterpret_cast<int16_t*>(stream);
    const int frames = length / static_cast<int>(2 * sizeof(int16_t));
    const DecodedTrack& track = gSound.track;
    const size_t trackFrames = track.frameCount();
    const double step = trackFramesPerDeviceFrame();
    const double gain = gSound.volume / 255.0;
    for (int i = 0; i < frames; ++i) {
        int16_t left = 0, right = 0;
        if (gSound.playing && trackFrames > 0) {
            const double pos = static_cast<double>(gSound.baseFrame) + static_cast<double>(gSound.deviceFrames + i) * step;
            const size_t f0 = static_cast<size_t>(pos);
            if (f0 < trackFrames) {
                const size_t f1 = f0 + 1 < trackFrames ? f0 + 1 : f0;
                const double t = pos - static_cast<double>(f0);
                const int16_t* a = &track.samples[f0 * track.channels];
                const int16_t* b = &track.samples[f1 * track.channels];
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
    gSound.anchorFrames = gSound.deviceFrames;
    gSound.anchorCount = SDL_GetPerformanceCounter();
    if (gSound.playing) gSound.deviceFrames += static_cast<uint64_t>(frames);
}

// The ALSA library prints its own lines to stderr when it finds no sound card, before SDL
// reports the failure that the show then explains in its own words. Its error handler is
// replaced by one that drops them. The library is reached by name, as SDL may load it
// either way; both then share the one loaded copy and its handler.
#if defined(__linux__)
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

void silenceAlsaErrors() {
#if defined(__linux__)
    static bool silenced = false;
    if (silenced) return;
    silenced = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;  // no ALSA at all: nothing to silence; the library stays loaded otherwise
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreAlsaError);
#endif
}

uint64_t clampToTrack(uint64_t frame) {
    const uint64_t end = gSound.track.frameCount();
    return frame < end ? frame : end;
}

}  // namespace

bool soundInit(int mixRate, SoundOutput output, std::string& error) {
    soundClose();
    gSound.output = output;
    gSound.mixRate = mixRate;
    gSound.volume = 255;
    if (output == SoundOutput::Virtual) return true;
    if (output == SoundOutput::SilentDevice) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    silenceAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio system: ") + SDL_GetError();
        return false;
    }
    gSound.audioStarted = true;
    SDL_AudioSpec want{};
    want.freq = mixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fillBuffer;
    SDL_AudioSpec have{};
    gSound.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (gSound.device == 0) {
        error = std::string("no audio device: ") + SDL_GetError();
        soundClose();
        return false;
    }
    return true;
}

// The rest of the track is not needed for seconds: let the window, the driver and the first
// frames have the processor first. Mildly, so that it is still done well within the opening
// when the renderer keeps every core busy.
static void yieldToTheShow() {
#if defined(_WIN32)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__linux__)
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
#endif
}

void soundPrefetchTrack(const char* path) {
    dropPrefetch();
    gPrefetchPath = path;
    auto opening = std::make_shared<std::promise<PrefetchedTrack>>();
    auto gate = std::make_shared<RestGate>();
    try {
        gPrefetchOpening = opening->get_future();
        gPrefetch = std::async(std::launch::async, [file = gPrefetchPath, opening, gate] {
            PrefetchedTrack result;
            bool openingHanded = false;
            auto handOver = [&](DecodedTrack start) {
                opening->set_value(PrefetchedTrack{std::move(start), true, {}, false});
                openingHanded = true;
                std::unique_lock<std::mutex> lock(gate->mutex);
                const bool wanted = gate->changed.wait_for(lock, kRestDelay, [&] { return gate->open; });
                lock.unlock();
                if (!wanted) yieldToTheShow();
            };
            try {
                result.decoded = decodeOggFile(file.c_str(), result.track, result.error, kOpeningSeconds, handOver);
            } catch (const std::exception& e) {
                // Whoever waits for the opening or the rest gets an error, never a hang.
                result = PrefetchedTrack{};
                result.error = std::string("the track cannot be decoded (") + e.what() + ")";
            }
            result.whole = true;
            if (!openingHanded) opening->set_value(result);
            gate->finish();
            return result;
        });
        gRestGate = gate;
    } catch (const std::system_error&) {
        // No thread to be had: soundLoadTrack decodes in place.
        gPrefetchOpening = {};
        gPrefetch = {};
        gRestGate = {};
    }
}

bool soundLoadTrack(const char* path, std::string& error) {
    DecodedTrack track;
    bool restPending = false;
    bool earlierRestPending = false;
    {
        // The rest of an earlier track is no longer wanted.
        const TrackLock lock;
        earlierRestPending = gSound.restPending;
        gSound.restPending = false;
    }
    if (earlierRestPending) dropPrefetch();
    if (gPrefetch.valid() && gPrefetchOpening.valid() && gPrefetchPath == path) {
        // Offline rendering waits for the whole track, so that a damaged one is refused
        // before any frame is made; live playback starts on the opening.
        PrefetchedTrack prefetched;
        if (gSound.output == SoundOutput::Virtual) {
            gPrefetchOpening = {};
            if (gRestGate) gRestGate->letGo();
            prefetched = gPrefetch.get();
        } else {
            prefetched = gPrefetchOpening.get();
        }
        if (!prefetched.decoded) {
            if (gPrefetch.valid()) gPrefetch.get();
            error = prefetched.error;
            return false;
        }
        if (prefetched.whole && gPrefetch.valid()) gPrefetch.get();  // the thread is done; let it go
        restPending = !prefetched.whole;
        track = std::move(prefetched.track);
    } else if (!decodeOggFile(path, track, error)) {
        return false;
    }
    const TrackLock lock;
    gSound.track = std::move(track);
    gSound.playing = false;
    gSound.baseFrame = gSound.deviceFrames = gSound.anchorFrames = 0;
    gSound.restPending = restPending;
    gSound.restError.clear();
    return true;
}

std::string soundTrackError() {
    const TrackLock lock;
    return gSound.restError;
}

void soundPlay() {
    {
        const TrackLock lock;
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
    gSound.deviceFrames = gSound.anchorFrames = 0;
    gSound.anchorCount = SDL_GetPerformanceCounter();
    SDL_UnlockAudioDevice(gSound.device);
    SDL_PauseAudioDevice(gSound.device, 0);
}

void soundSetPosition(uint32_t frame) {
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

void soundEnableSpectrum(bool enabled) { gSound.spectrumOn = enabled; }

// Frames of the track played so far, not limited to the track's length.
static uint64_t framesPlayed() {
    if (!gSound.playing) return gSound.baseFrame;
    if (gSound.output == SoundOutput::Virtual) {
        const int64_t ticks = readCounter() - gSound.virtualStart;
        const double frames = std::floor(static_cast<double>(ticks) * gSound.track.rate / counterFrequency());
        const uint64_t played = frames > 0 ? static_cast<uint64_t>(frames) : 0;
        return gSound.baseFrame + played;
    }
    if (!gSound.device) return 0;
    SDL_LockAudioDevice(gSound.device);
    const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - gSound.anchorCount) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    const double sinceAnchor = std::min(seconds * gSound.mixRate,
                                        static_cast<double>(gSound.deviceFrames - gSound.anchorFrames));
    const double deviceFrames = static_cast<double>(gSound.anchorFrames) + std::max(0.0, sinceAnchor);
    const uint64_t base = gSound.baseFrame;
    SDL_UnlockAudioDevice(gSound.device);
    return base + static_cast<uint64_t>(deviceFrames * trackFramesPerDeviceFrame());
}

// Frames played so far, once the frames up to there are decoded: while only the opening is
// in, a position at or past its end waits for the rest. Called without the track locked.
static uint64_t decodedFramesPlayed() {
    uint64_t played = 0;
    {
        const TrackLock lock;
        played = framesPlayed();
        takeRestOfTrackIfDone();
        if (!gSound.restPending || played < gSound.track.frameCount()) return played;
    }
    waitForRestOfTrack();
    const TrackLock lock;
    takeRestOfTrackIfDone(true);
    return framesPlayed();  // the wait took time, and the device played on
}

uint32_t soundPosition() {
    const uint64_t played = decodedFramesPlayed();
    const TrackLock lock;
    return static_cast<uint32_t>(clampToTrack(played));
}

bool soundFinished() {
    if (!gSound.playing) return false;
    const uint64_t played = decodedFramesPlayed();
    const TrackLock lock;
    const uint64_t end = gSound.track.frameCount();
    return end > 0 && played >= end;
}

int soundFrequency() {
    const TrackLock lock;
    return gSound.track.rate;
}

const float* soundSpectrum() {
    // The position first: reading it may wait for the rest of the track. The track can only
    // grow meanwhile, from its opening to the whole, which starts the same.
    const uint32_t position = soundPosition();
    const TrackLock lock;
    if (!gSound.spectrumOn || gSound.track.frameCount() == 0) {
        std::memset(gSound.spectrum, 0, sizeof gSound.spectrum);
    } else {
        computeSpectrum(gSound.track.samples.data(), gSound.track.frameCount(), gSound.track.channels, position,
                        gSound.spectrum);
    }
    return gSound.spectrum;
}

void soundSetVolume(int volume) {
    const int v = std::clamp(volume, 0, 255);
    if (gSound.device) SDL_LockAudioDevice(gSound.device);
    gSound.volume = v;
    if (gSound.device) SDL_UnlockAudioDevice(gSound.device);
}

int soundVolume() { return gSound.volume; }

void soundClose() {
    if (gSound.device) {
        SDL_CloseAudioDevice(gSound.device);
        gSound.device = 0;
    }
    if (gSound.audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gSound.audioStarted = false;
    }
    gSound.playing = false;
    gSound.spectrumOn = false;
    if (gSound.restPending) {
        gSound.restPending = false;
        dropPrefetch();
    }
    gSound.restError.clear();
    gSound.track = DecodedTrack{};
    gSound.baseFrame = gSound.deviceFrames = gSound.anchorFrames = 0;
}

}  // namespace platform
