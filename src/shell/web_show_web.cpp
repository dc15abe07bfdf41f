#include "shell/web_show.h"

#include <chrono>
#include <memory>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "audio/music.h"
#include "audio/track_prefetch.h"
#include "common/data_file_name.h"
#include "platform/counter.h"
#include "platform/frame_driver.h"
#include "platform/ogg_track.h"
#include "platform/web_page.h"
#include "shell/command_line.h"
#include "shell/fade.h"
#include "shell/frame_loop.h"
#include "shell/seek.h"
#include "shell/window_state.h"
#include "timing/demo_clock.h"
#include "timing/timer.h"

#ifndef HALVEX_WITHOUT_DRAWING
#include "platform/window.h"
#include "shell/display.h"
#include "shell/window_proc.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Decoding time per animation frame: the page stays responsive and its bar moves.
constexpr auto kDecodeSlice = std::chrono::milliseconds(25);
// Frames decoded between two looks at the time (about a tenth of a second of sound).
constexpr size_t kDecodeStepFrames = 4096;

enum class Phase { Decoding, WaitingForPlay, Playing };

struct WebShow {
    Phase phase = Phase::Decoding;
    platform::OggTrackDecoder decoder;
    bool playAsked = false;
    bool testMode = false;
    CaptureOptions capture;
    size_t nextTime = 0;  // the first of capture.keepTimes not shown yet
    double seekedTo = 0.0;  // the show time the test mode last sought
    int status = 0;
    FadeState fade;
};

WebShow& webShow() {
    static WebShow show;
    return show;
}

#ifdef HALVEX_WITHOUT_DRAWING

// The show's frame without its pictures: the clock, the music, the end, the fade.
bool startShow() {
    startMusic(runMode().capture ? MusicOutput::Virtual : MusicOutput::Device);
    resetTimer();
    DemoClock& clock = demoClock();
    clock.lastRead = readTimer();
    clock.time = 0.0;
    return true;
}

bool showFrame() {
    stepDemoClock();
    checkMusicTrack();
    const double time = demoClock().time;
    if (showTimeIsUp(time)) return false;
    WindowState& ws = windowState();
    FadeState& fade = webShow().fade;
    if (ws.escapeWentDown && !fade.fadeStarted) {
        fade.fadeStarted = true;
        fade.fadeStart = time;
    }
    ws.escapeWentDown = false;
    if (fade.fadeStarted) {
        const FadeLevel level = fadeLevel(time, fade.fadeStart);
        setMusicVolume(level.volume);
        if (level.finished) return false;
    }
    return true;
}

void presentShowFrame() {}

// Without pictures a frame costs next to nothing: the frames are simply stepped through.
void seekBefore(double, long) {}

void endShowInPage(bool /*keepPicture*/) { closeMusic(); }

#else

// The show's numbers before its first frame, where every seek of the test mode starts.
std::unique_ptr<ShowStart>& showStart() {
    static std::unique_ptr<ShowStart> start;
    return start;
}

bool startShow() {
    // The canvas is the window; the page makes it fill the browser window or the screen.
    if (!openDisplay(kShowTitle, kScreenWidth, kScreenHeight, 32, false)) return false;
    showStart() = std::make_unique<ShowStart>(showStartNow());
    return true;
}

bool showFrame() {
    // The canvas's events (keys, size): a page cannot be closed from inside, so a quit
    // changes nothing.
    platform::WindowEvent event;
    while (platform::pollWindowEvent(event)) windowProc(event);
    if (updateFrame() == FrameOutcome::ShowOver) return false;
    checkEscape();
    return true;
}

// The frames before showTime, gone through the way a capture goes through them.
void seekBefore(double showTime, long ticksPerFrame) {
    if (!showStart()) return;
    seekShow(*showStart(), showTime, [ticksPerFrame] { platform::advanceVirtualCounter(ticksPerFrame); },
             SeekOptions{.warmUpFrames = kWarmUpFrames, .proven = false});
}

void presentShowFrame() {
    // A page always shows its canvas, also in the test mode, which runs as a capture:
    // presentFrame() leaves the window alone while capturing.
    const WindowState& ws = windowState();
    if (ws.window && ws.screen.framebuffer) platform::presentScreen(ws.window, ws.screen);
    // The page resizes the canvas with the browser window (and on full screen).
    followWindowSize();
}

// The test mode keeps the canvas's context, and with it the last frame shown: closing the
// window would empty the canvas.
void endShowInPage(bool keepPicture) {
    if (keepPicture) {
        closeMusic();
    } else {
        endShow();
    }
}

#endif

platform::FrameStep decodeSlice(WebShow& show) {
    const Clock::time_point start = Clock::now();
    std::string error;
    for (;;) {
        const platform::OggTrackDecoder::Step step = show.decoder.decode(kDecodeStepFrames, error);
        if (step == platform::OggTrackDecoder::Step::Failed) {
            std::fprintf(stderr, "halvex3: Cannot load the music file \"%s\": %s\n", dataFileName(kMusicFile).c_str(),
                         error.c_str());
            show.status = 1;
            return platform::FrameStep::Stop;
        }
        if (step == platform::OggTrackDecoder::Step::Done) break;
        if (Clock::now() - start >= kDecodeSlice) {
            platform::pageLoadProgress(show.decoder.progress(), "music");
            return platform::FrameStep::Continue;
        }
    }
    platform::pageLoadProgress(1.0, "music");
    audio::provideDecodedTrack(kMusicFile, show.decoder.take());
    if (show.testMode) {
        show.playAsked = true;
    } else {
        platform::pageReadyToPlay();
    }
    show.phase = Phase::WaitingForPlay;
    return platform::FrameStep::Continue;
}

platform::FrameStep startPlaying(WebShow& show) {
    if (show.testMode) {
        // The capture's virtual clock: one step of exactly 1/fps per frame.
        platform::useVirtualCounter(show.capture.fpsNumerator);
        runMode().capture = true;
    }
    if (!startShow()) {
        show.status = 1;
        return platform::FrameStep::Stop;
    }
    platform::pageShowStarted();
    show.phase = Phase::Playing;
    return platform::FrameStep::Continue;
}

platform::FrameStep playFrame(WebShow& show) {
    const std::vector<double>& wanted = show.capture.keepTimes;
    if (show.testMode && show.nextTime < wanted.size() && wanted[show.nextTime] > show.seekedTo) {
        show.seekedTo = wanted[show.nextTime];
        seekBefore(show.seekedTo, show.capture.fpsDenominator);
    }
    if (show.testMode) platform::advanceVirtualCounter(show.capture.fpsDenominator);
    if (!showFrame()) {
        if (show.testMode) {
            std::fprintf(stderr, "halvex3: the show ended before the last time asked for\n");
            show.status = 1;
        }
        endShowInPage(show.testMode);
        return platform::FrameStep::Stop;
    }
    if (!show.testMode) {
        presentShowFrame();
        return platform::FrameStep::Continue;
    }
    const std::vector<double>& times = show.capture.keepTimes;
    const double time = demoClock().time;
    if (show.nextTime < times.size() && time >= times[show.nextTime]) {
        // Only the frames asked for reach the canvas, so the last one stays there.
        presentShowFrame();
        std::printf("halvex3: frame at %g s (show time %.4f s)\n", times[show.nextTime], time);
        while (show.nextTime < times.size() && time >= times[show.nextTime]) ++show.nextTime;
    }
    if (show.nextTime < times.size()) return platform::FrameStep::Continue;
    std::printf("halvex3: done\n");
    std::fflush(stdout);
    endShowInPage(true);
    return platform::FrameStep::Stop;
}

platform::FrameStep webStep() {
    WebShow& show = webShow();
    switch (show.phase) {
        case Phase::Decoding:
            return decodeSlice(show);
        case Phase::WaitingForPlay:
            return show.playAsked ? startPlaying(show) : platform::FrameStep::Continue;
        case Phase::Playing:
            return playFrame(show);
    }
    return platform::FrameStep::Stop;
}

}  // namespace

int runWebShow(const ShowOptions& options) {
    WebShow& show = webShow();
    show.testMode = options.capture;
    show.capture = options.captureOptions;
    if (show.testMode && show.capture.keepTimes.empty()) {
        std::fputs("halvex3: the page's test mode needs the times of the frames to show (?at=T1,T2,...)\n", stderr);
        return 2;
    }
#ifdef HALVEX_WITHOUT_DRAWING
    std::puts("halvex3: this build draws no pictures (it was made without the drawing layer): the music, the "
              "clock and the end of the show run, the picture stays black");
#endif
    std::string error;
    if (!show.decoder.open(kMusicFile, error)) {
        std::fprintf(stderr, "halvex3: Cannot load the music file \"%s\": %s\n", dataFileName(kMusicFile).c_str(),
                         error.c_str());
        return 1;
    }
    platform::onPagePlay([] { webShow().playAsked = true; });
    platform::onPageEscape([] { windowState().escapeWentDown = true; });
    platform::pageLoadProgress(0.0, "music");
    return platform::runFrames(webStep, [] {
        std::fflush(stdout);
        return webShow().status;
    });
}

// Read by the page's tests (exported by name at link time): the show time, and the music's
// playback position in seconds, which the show time follows.
extern "C" double halvex3_show_time() { return webShow().phase == Phase::Playing ? demoClock().time : 0.0; }

extern "C" double halvex3_music_time() {
    if (webShow().phase != Phase::Playing) return 0.0;
    const int rate = musicFrequency();
    return rate > 0 ? static_cast<double>(musicPosition()) / rate : 0.0;
}
