#include "shell/seek.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/music.h"
#include "platform/counter.h"
#include "shell/fade.h"
#include "shell/frame_loop.h"
#include "show/effect.h"
#include "show/frame_clock.h"
#include "show/main_demo.h"
#include "timing/demo_clock.h"
#include "timing/timer.h"

namespace {

// Runs the clocks of the frames before showTime on the real clock code, then puts the clock
// back where it was; returns what each of those frames redraws.
std::vector<FrameRedraws> lookAhead(const MainDemo& demo, double showTime,
                                    const std::function<void()>& advanceCounter) {
    const DemoClock savedClock = demoClock();
    const Timer savedTimer = processTimer();
    const int64_t savedCount = platform::virtualCount();
    // A copy, so that the demo's own clocks stay as they are; the look ahead touches only
    // its clocks and timers.
    MainDemo ahead = demo;
    std::vector<FrameRedraws> redraws;
    for (;;) {
        advanceCounter();
        stepDemoClock();
        const double time = demoClock().time;
        if (time >= showTime || showTimeIsUp(time)) break;
        double step = demoClock().dt;
        redraws.push_back(advanceClocksOnly(ahead, step));
    }
    demoClock() = savedClock;
    processTimer() = savedTimer;
    platform::setVirtualCount(savedCount);
    return redraws;
}

// Marks for drawing the last `count` frames for which `redraws` holds.
template <typename Predicate>
void markLast(const std::vector<FrameRedraws>& frames, std::vector<bool>& draw, int count, Predicate redraws) {
    for (size_t f = frames.size(); f-- > 0 && count > 0;) {
        if (!redraws(frames[f])) continue;
        draw[f] = true;
        --count;
    }
}

}  // namespace

SeekResult seekShow(double showTime, const std::function<void()>& advanceCounter, int warmUpFrames,
                    const std::function<bool()>& stopAsked) {
    SeekResult result;
    auto* demo = dynamic_cast<MainDemo*>(effectTable[0]);
    if (!demo || !platform::virtualCounterActive()) return result;

    const std::vector<FrameRedraws> frames = lookAhead(*demo, showTime, advanceCounter);
    std::vector<bool> draw(frames.size(), false);
    markLast(frames, draw, warmUpFrames, [](const FrameRedraws&) { return true; });
    markLast(frames, draw, warmUpFrames, [](const FrameRedraws& f) { return f.sceneGlow; });
    markLast(frames, draw, warmUpFrames, [](const FrameRedraws& f) { return f.sceneGlowIntermediate; });
    markLast(frames, draw, warmUpFrames, [](const FrameRedraws& f) { return f.sequenceGlow; });
    markLast(frames, draw, 1, [](const FrameRedraws& f) { return f.plantLists; });

    // Only the last frames before the target put their picture on the window, as every frame
    // of a run does; the others are drawn for their off-screen pictures alone.
    constexpr size_t kComposedFrames = 2;
    for (size_t f = 0; f < frames.size(); ++f) {
        if (stopAsked && stopAsked()) {
            result.stopped = true;
            break;
        }
        advanceCounter();
        if (draw[f]) {
            demo->composesWindow = f + kComposedFrames >= frames.size();
            updateFrame();
            demo->composesWindow = true;
            ++result.framesDrawn;
        } else {
            skipFrame();
        }
        ++result.framesAdvanced;
    }
    return result;
}

void startShowAt(double showTime) {
    if (showTime <= 0.0) return;
    // The live clock's own step: one frame of a 60 Hz display.
    constexpr int64_t kStepsPerSecond = 60;
    const int rate = musicFrequency();
    // The clock starts again from 0 on the virtual counter, the music held at its position.
    platform::useVirtualCounter(kStepsPerSecond);
    resetTimer();
    DemoClock& clock = demoClock();
    clock = DemoClock{};
    clock.lastRead = readTimer();
    auto musicFrameAt = [rate](int64_t count) {
        return static_cast<uint32_t>(std::floor(static_cast<double>(count) * rate / kStepsPerSecond));
    };
    holdMusicAt(0);
    seekShow(showTime, [&] {
        platform::advanceVirtualCounter(1);
        holdMusicAt(musicFrameAt(platform::virtualCount()));
    });
    platform::useRealCounter();
    resetTimer();
    clock.lastRead = readTimer();
    playMusicFrom(static_cast<uint32_t>(std::max(0.0, clock.time) * rate));
}
