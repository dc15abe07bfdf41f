#include "capture/capture_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "capture/capture_progress.h"
#include "capture/frame_sink.h"
#include "capture/screen_readback.h"
#include "platform/counter.h"
#include "platform/window.h"
#include "shell/display.h"
#include "shell/fade.h"
#include "shell/frame_loop.h"
#include "shell/window_proc.h"
#include "shell/window_state.h"
#include "timing/demo_clock.h"

int runCapture(const CaptureOptions& options, FrameSink& sink) {
    std::string error;
    if (!sink.open(kScreenWidth, kScreenHeight, error)) {
        std::fprintf(stderr, "halvex3: %s\n", error.c_str());
        return 1;
    }
    // One tick per 1/numerator second, one frame every denominator ticks: the step is exact.
    platform::useVirtualCounter(options.fpsNumerator);
    runMode().capture = true;
    if (!openDisplay(kShowTitle, kScreenWidth, kScreenHeight, 32, true)) return 1;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastProgress = start;
    const double endTime = std::min(options.to, kEndTime);
    std::vector<uint8_t> rgb;
    long frame = 0;
    long kept = 0;
    int status = 0;
    for (;; ++frame) {
        platform::WindowEvent event;
        bool quit = false;
        while (platform::pollWindowEvent(event))
            if (windowProc(event) == WindowProcResult::Quit) quit = true;
        if (quit) {
            std::fputs("\nhalvex3: capture interrupted\n", stderr);
            status = 1;
            break;
        }
        platform::advanceVirtualCounter(options.fpsDenominator);
        if (updateFrame() == FrameOutcome::ShowOver) break;
        const double time = demoClock().time;
        if (time > options.to) break;
        if (time >= options.from) {
            readScreen(windowState().screen, rgb);
            if (!sink.write(rgb.data(), frame, error)) {
                std::fprintf(stderr, "\nhalvex3: %s\n", error.c_str());
                status = 1;
                break;
            }
            ++kept;
        }
        const Clock::time_point now = Clock::now();
        if (now - lastProgress >= std::chrono::milliseconds(500)) {
            lastProgress = now;
            const double wall = std::chrono::duration<double>(now - start).count();
            const double fps = (frame + 1) / std::max(wall, 1e-9);
            const double framesLeft = (endTime - time) * options.fpsNumerator / options.fpsDenominator;
            std::fprintf(stderr, "\r%s", formatCaptureProgress(frame, time, endTime, fps, framesLeft / fps).c_str());
        }
    }
    endShow();
    if (status == 0 && !sink.finish(error)) {
        std::fprintf(stderr, "halvex3: %s\n", error.c_str());
        status = 1;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::fprintf(stderr, "\rhalvex3: %ld frames rendered, %ld kept, in %.1f s (%.1f frames per second)\n", frame, kept,
                 wall, frame / std::max(wall, 1e-9));
    return status;
}
