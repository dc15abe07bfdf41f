#include "capture/capture_run.h"


#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "capture/capture_checks.h"
#include "capture/capture_progress.h"
#include "capture/frame_output.h"
#include "capture/frame_sink.h"
#include "capture/frame_statistics.h"
#include "capture/frame_times_file.h"
#include "capture/png_folder_sink.h"
#include "platform/capture_signals.h"
#include "platform/counter.h"
#include "platform/process_cpu_time.h"
#include "platform/terminal.h"
#include "platform/text_encoding.h"
#include "platform/window.h"
#include "shell/display.h"
#include "shell/fade.h"
#include "shell/frame_loop.h"
#include "shell/seek.h"
#include "shell/window_proc.h"
#include "shell/window_state.h"
#include "show/effect.h"
#include "show/main_demo.h"
#include "show/offscreen_views.h"
#include "timing/demo_clock.h"

namespace {

// Writes the off-screen pictures of frame number `frame` beside its PNG, as NNNNNN-NAME.png,
// rows from the top like the frame's.
bool writeViews(const std::string& folder, long frame, const OffscreenViews& views, std::string& error) {
    std::vector<uint8_t> topDown;
    for (const OffscreenPicture& picture : views.pictures) {
        const size_t row = static_cast<size_t>(picture.width) * 3;
        topDown.resize(picture.rgb.size());
        for (int y = 0; y < picture.height; ++y)
            std::copy_n(picture.rgb.data() + static_cast<size_t>(picture.height - 1 - y) * row, row,
                        topDown.data() + static_cast<size_t>(y) * row);
        char name[96];
        std::snprintf(name, sizeof name, "%06ld-%s.png", frame, picture.name.c_str());
        const std::string path = platform::utf8FromPath(platform::pathFromUtf8(folder) / name);
        if (!PngFolderSink::writePng(path, topDown.data(), picture.width, picture.height, error)) return false;
    }
    return true;
}

// How the seek knows its frames are those of a run from the start.
std::string seekProofText(const SeekResult& seek) {
    if (!seek.proven) return " (warm-up not checked)";
    if (seek.settledWarmUp >= seek.framesAdvanced) return "";
    return "; glow settled after a warm-up of " + std::to_string(seek.settledWarmUp) +
           (seek.attempts > 1 ? " (" + std::to_string(seek.attempts) + " tries)" : "");
}

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A kept frame whose read was started and which has not reached the sink yet.
struct WaitingFrame {
    long number = 0;
    double time = 0.0;
    double renderMilliseconds = 0.0;
    // CPU time of every thread over the same stretch: what the frame cost, however long a
    // busy machine made it wait.
    double renderCpuMilliseconds = 0.0;
};

}  // namespace

int runCapture(const CaptureOptions& options, FrameSink& sink) {
    // Before the video system starts, so that it keeps these handlers instead of its own.
    installCaptureSignalHandlers();

    std::string error;
    if (!sink.open(options.frameWidth, options.frameHeight, error)) {
        std::fprintf(stderr, "halvex3: %s\n", error.c_str());
        return 1;
    }
    FrameTimesFile frameTimes;
    if (!options.frameTimesFile.empty() && !frameTimes.open(options.frameTimesFile, error)) {
        std::fprintf(stderr, "halvex3: %s\n", error.c_str());
        return 1;
    }
    // One tick per 1/numerator second, one frame every denominator ticks: the step is exact.
    platform::useVirtualCounter(options.fpsNumerator);
    runMode().capture = true;
    if (!openDisplay(kShowTitle, kScreenWidth, kScreenHeight, 32, true)) return 1;
    FrameOutput output;
    if (!openFrameOutput(output, options.frameWidth, options.frameHeight, options.supersample, windowState().screen,
                         error)) {
        std::fprintf(stderr, "halvex3: %s\n", error.c_str());
        endShow();
        return 1;
    }

    const Clock::time_point start = Clock::now();
    const ProgressPace pace = progressPace(platform::stderrIsTerminal());
    // The first line comes with the first frame, on a terminal and in a log alike, so that even
    // a capture shorter than one interval leaves a line saying how far it got.
    Clock::time_point lastProgress = start - pace.interval;
    const double endTime = captureEndTime(options);
    const long frameLimit = captureFrameLimit(options);
    const double framesPerSecond = static_cast<double>(options.fpsNumerator) / static_cast<double>(options.fpsDenominator);
    std::vector<uint8_t> rgb;
    std::vector<double> renderTimes;
    std::deque<WaitingFrame> waiting;  // oldest first, as output reads them
    long frame = 0;
    double lastTime = 0.0;
    int status = 0;
    int interruptSignal = 0;
    bool progressShown = false;
    bool sinkFailed = false;
    bool timesFailed = false;
    // Takes the oldest waiting frame from the output and hands it to the sink; false (said on
    // stderr) when that fails. The time to take it counts as its output time with the sink's.
    auto handOver = [&]() -> bool {
        const WaitingFrame waited = waiting.front();
        waiting.pop_front();
        const Clock::time_point taking = Clock::now();
        if (!takeFrame(output, rgb)) {
            error = "the GL driver did not give back frame " + std::to_string(waited.number);
            sinkFailed = true;
        } else if (!sink.write(rgb.data(), waited.number, waited.time, error)) {
            sinkFailed = true;
        }
        if (sinkFailed) {
            std::fprintf(stderr, progressShown ? "\nhalvex3: %s\n" : "halvex3: %s\n", error.c_str());
            progressShown = false;
            return false;
        }
        const Clock::time_point written = Clock::now();
        renderTimes.push_back(waited.renderMilliseconds);
        if (frameTimes.isOpen() &&
            !frameTimes.add(waited.number, waited.time, waited.renderMilliseconds,
                            millisecondsBetween(taking, written), waited.renderCpuMilliseconds, error)) {
            std::fprintf(stderr, progressShown ? "\nhalvex3: %s\n" : "halvex3: %s\n", error.c_str());
            progressShown = false;
            timesFailed = true;
            return false;
        }
        return true;
    };
    // Every seek goes from the show's start, so a capture can keep moments in any number.
    const ShowStart showStart = showStartNow();
    OffscreenViews views;  // the off-screen pictures of the frame being drawn, with --views
    size_t nextKeep = 0;  // the first of options.keepTimes not reached yet
    double seekedTo = 0.0;  // the show time the last seek went to
    long framesDrawn = 0;   // frames drawn, those kept and those the seeks drew
    for (;; ++frame) {
        platform::WindowEvent event;
        bool quit = false;
        while (platform::pollWindowEvent(event))
            if (windowProc(event) == WindowProcResult::Quit) quit = true;
        interruptSignal = captureInterruptSignal();
        if (quit || interruptSignal != 0) {
            std::fputs(progressShown ? "\nhalvex3: capture interrupted\n" : "halvex3: capture interrupted\n", stderr);
            progressShown = false;
            status = interruptSignal != 0 ? 128 + interruptSignal : 1;
            break;
        }
        // The frames before the next one to keep are gone through without drawing them (but
        // for the few whose pictures the kept one still reads back).
        const double wanted = nextKeep < options.keepTimes.size() ? std::max(options.from, options.keepTimes[nextKeep])
                                                                  : options.from;
        if (options.seek && wanted > seekedTo) {
            seekedTo = wanted;
            const Clock::time_point seekStart = Clock::now();
            // --warm-up N draws N frames and trusts them; by default the glow squares are
            // shown to be settled, with more frames drawn where they are not.
            const SeekOptions seekOptions = options.seekWarmUp >= 0
                                                ? SeekOptions{.warmUpFrames = options.seekWarmUp, .proven = false}
                                                : SeekOptions{};
            const SeekResult seek =
                seekShow(showStart, wanted, [&] { platform::advanceVirtualCounter(options.fpsDenominator); },
                         seekOptions, [] { return captureInterruptSignal() != 0; });
            frame = seek.framesAdvanced;
            framesDrawn += seek.framesDrawn;
            if (seek.framesAdvanced > 0 && !seek.stopped) {
                std::fprintf(stderr, "%shalvex3: went to %.2f s in %.1f s: %ld frames, %ld of them drawn%s\n",
                             progressShown ? "\n" : "", std::min(wanted, showEndTime()),
                             std::chrono::duration<double>(Clock::now() - seekStart).count(), seek.framesAdvanced,
                             seek.framesDrawn, seekProofText(seek).c_str());
                progressShown = false;
            }
            if (seek.stopped) {
                interruptSignal = captureInterruptSignal();
                std::fputs("halvex3: capture interrupted\n", stderr);
                status = 128 + interruptSignal;
                break;
            }
        }
        if (frame >= frameLimit) {
            std::fprintf(stderr, "%shalvex3: the show clock did not reach %.2f s in %ld frames; capture stopped\n",
                         progressShown ? "\n" : "", endTime, frame);
            progressShown = false;
            status = 1;
            break;
        }
        platform::advanceVirtualCounter(options.fpsDenominator);
        const Clock::time_point frameStart = Clock::now();
        const double frameStartCpu = platform::processCpuSeconds();
        ++framesDrawn;
        views.pictures.clear();
        auto* demo = dynamic_cast<MainDemo*>(effectTable[0]);
        if (options.views && demo) demo->offscreenViews = &views;
        const FrameOutcome outcome = updateFrame();
        if (demo) demo->offscreenViews = nullptr;
        if (outcome == FrameOutcome::ShowOver) break;
        const double time = demoClock().time;
        if (time > options.to) break;
        if (!options.keepTimes.empty() && nextKeep == options.keepTimes.size()) break;
        lastTime = time;
        bool keep = time >= options.from;
        if (!options.keepTimes.empty()) {
            keep = keep && time >= options.keepTimes[nextKeep];
            while (nextKeep < options.keepTimes.size() && time >= options.keepTimes[nextKeep]) ++nextKeep;
        }
        if (keep && options.views && !writeViews(options.output, frame, views, error)) {
            std::fprintf(stderr, progressShown ? "\nhalvex3: %s\n" : "halvex3: %s\n", error.c_str());
            progressShown = false;
            status = 1;
            break;
        }
        if (keep) {
            // This frame's read is started; the frame before it, whose read the driver did
            // while this one was drawn, goes to the sink.
            startFrameRead(output, windowState().screen);
            waiting.push_back({frame, time, millisecondsBetween(frameStart, Clock::now()),
                               1000.0 * (platform::processCpuSeconds() - frameStartCpu)});
            if (framesWaiting(output) == framesInFlight(output) && !handOver()) {
                status = 1;
                break;
            }
        }
        const Clock::time_point now = Clock::now();
        if (now - lastProgress >= pace.interval) {
            lastProgress = now;
            const double wall = std::chrono::duration<double>(now - start).count();
            const double fps = framesDrawn / std::max(wall, 1e-9);
            const double framesLeft = std::max(0.0, (endTime - time) * framesPerSecond);
            const double secondsLeft = wall >= kTimeLeftAfterSeconds ? framesLeft / fps : NAN;
            const std::string line = formatCaptureProgress(frame, time, endTime, fps, secondsLeft);
            if (pace.inPlace) {
                std::fprintf(stderr, "\r%s   ", line.c_str());
                progressShown = true;
            } else {
                std::fprintf(stderr, "halvex3: %s\n", line.c_str());
            }
            std::fflush(stderr);
        }
    }
    // The frames still being read belong to the capture too, whatever ended it.
    while (!waiting.empty() && !sinkFailed && !timesFailed)
        if (!handOver() && status == 0) status = 1;
    closeFrameOutput(output);
    // Read before the music closes with the show.
    const bool musicEndedTheShow = musicEndsTheShow();
    const double musicEnd = musicEndTime();
    endShow();
    if (progressShown) std::fputc('\n', stderr);

    // A capture that keeps nothing has failed, whatever its output.
    if (renderTimes.empty()) {
        if (status != 0) {
            std::fputs("halvex3: nothing was captured\n", stderr);
        } else if (musicEndedTheShow) {
            std::fprintf(stderr, "halvex3: no frame fell in the captured stretch before the music's end at %.2f s; "
                                 "nothing was written\n", musicEnd);
        } else {
            std::fputs("halvex3: no frame fell in the captured stretch; nothing was written\n", stderr);
        }
        return status != 0 ? status : 1;
    }
    // An interrupted capture is completed too: what was rendered stays playable.
    if (!sinkFailed && !sink.finish(error)) {
        std::fprintf(stderr, "halvex3: %s\n", error.c_str());
        if (status == 0) status = 1;
    }
    if (frameTimes.isOpen() && !timesFailed && !frameTimes.finish(options.overwrite, error)) {
        std::fprintf(stderr, "halvex3: %s\n", error.c_str());
        if (status == 0) status = 1;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::fprintf(stderr, "halvex3: %zu frames kept of %ld drawn (%ld gone through), %.2f s of show, in %.1f s\n",
                 renderTimes.size(), framesDrawn, frame, lastTime, wall);
    if (musicEndedTheShow)
        std::fprintf(stderr, "halvex3: the music ended at %.2f s, and the show with it (it ends at %.2f s with the "
                             "whole track)\n", musicEnd, kEndTime);
    if (!renderTimes.empty())
        std::fprintf(stderr,
                     "halvex3: render time per frame: median %.1f ms, 95th percentile %.1f ms; capture time / show "
                     "time = %.2f\n",
                     percentile(renderTimes, 50.0), percentile(renderTimes, 95.0), wall / std::max(lastTime, 1e-9));
    return status;
}
