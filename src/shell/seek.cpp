#include "shell/seek.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/music.h"
#include "platform/counter.h"
#include "render/render_context.h"
#include "shell/fade.h"
#include "shell/frame_loop.h"
#include "show/effect.h"
#include "show/frame_clock.h"
#include "show/glow_bracket.h"

namespace {

// The numbers of the show at one frame of a seek, to go through the frames again from there.
struct SeekPoint {
    size_t frame = 0;
    ShowStart state;
};

ShowStart stateNow(const MainDemo& demo) {
    return ShowStart{demo, demoClock(), processTimer(), platform::virtualCount()};
}

void restore(MainDemo& demo, const ShowStart& state) {
    demo = state.demo;
    demo.composesWindow = true;
    demo.glowBracket = nullptr;
    demoClock() = state.clock;
    processTimer() = state.timer;
    platform::setVirtualCount(state.count);
}

// Runs the clocks of the frames before showTime on the real clock code, then puts the clock
// back where it was; returns what each of those frames redraws.
std::vector<FrameRedraws> lookAhead(const MainDemo& demo, double showTime, long frameLimit,
                                    const std::function<void()>& advanceCounter) {
    const DemoClock savedClock = demoClock();
    const Timer savedTimer = processTimer();
    const int64_t savedCount = platform::virtualCount();
    // A copy, so that the demo's own clocks stay as they are; the look ahead touches only
    // its clocks and timers.
    MainDemo ahead = demo;
    std::vector<FrameRedraws> redraws;
    while (frameLimit < 0 || static_cast<long>(redraws.size()) < frameLimit) {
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

bool redraws(const FrameRedraws& frame, GlowSquare square) {
    switch (square) {
        case GlowSquare::SceneIntermediate: return frame.sceneGlowIntermediate;
        case GlowSquare::Scene: return frame.sceneGlow;
        case GlowSquare::Sequence: return frame.sequenceGlow;
    }
    return false;
}

// One way through the frames: which it draws, from which frame on it draws, and the frame
// before which each glow square's two runs start (the frame after its last redraw that is
// not drawn; frames.size() where it has no redraw).
struct Attempt {
    long warmUp = 0;
    std::vector<bool> draw;
    size_t start = 0;
    std::array<size_t, kGlowSquareCount> squareStart{};
};

Attempt attemptWith(const std::vector<FrameRedraws>& frames, long warmUp) {
    Attempt a;
    a.warmUp = warmUp;
    a.draw.assign(frames.size(), false);
    auto markLast = [&](long count, auto wanted) {
        for (size_t f = frames.size(); f-- > 0 && count > 0;) {
            if (!wanted(frames[f])) continue;
            a.draw[f] = true;
            --count;
        }
    };
    markLast(warmUp, [](const FrameRedraws&) { return true; });
    for (int s = 0; s < kGlowSquareCount; ++s)
        markLast(warmUp, [s](const FrameRedraws& f) { return redraws(f, static_cast<GlowSquare>(s)); });
    a.start = static_cast<size_t>(std::find(a.draw.begin(), a.draw.end(), true) - a.draw.begin());
    for (int s = 0; s < kGlowSquareCount; ++s) {
        size_t first = frames.size();
        for (size_t f = frames.size(); f-- > 0;) {
            if (!redraws(frames[f], static_cast<GlowSquare>(s))) continue;
            if (!a.draw[f]) break;
            first = f;
        }
        a.squareStart[s] = first;
    }
    // The 128-pixel square reads the 256-pixel one, once that is redrawn: both start together.
    size_t& intermediate = a.squareStart[static_cast<int>(GlowSquare::SceneIntermediate)];
    if (intermediate < frames.size())
        intermediate = std::min(intermediate, a.squareStart[static_cast<int>(GlowSquare::Scene)]);
    return a;
}

// The attempts of a seek: the warm-up, then twice as long each time, then every frame.
std::vector<Attempt> attemptsFor(const std::vector<FrameRedraws>& frames, const SeekOptions& options) {
    std::vector<Attempt> attempts;
    long warmUp = std::max(options.warmUpFrames, 0);
    for (;;) {
        attempts.push_back(attemptWith(frames, warmUp));
        if (!options.proven || attempts.back().start == 0 || warmUp >= static_cast<long>(frames.size())) break;
        warmUp = std::max(2 * warmUp, 1L);
    }
    if (options.proven && attempts.back().draw != std::vector<bool>(frames.size(), true))
        attempts.push_back(attemptWith(frames, static_cast<long>(frames.size())));
    return attempts;
}

}  // namespace

ShowStart showStartNow() {
    const auto* demo = dynamic_cast<const MainDemo*>(effectTable[0]);
    return stateNow(demo ? *demo : MainDemo{});
}

SeekResult seekShow(const ShowStart& start, double showTime, const std::function<void()>& advanceCounter,
                    const SeekOptions& options, const std::function<bool()>& stopAsked) {
    SeekResult result;
    auto* demo = dynamic_cast<MainDemo*>(effectTable[0]);
    if (!demo || !platform::virtualCounterActive()) return result;
    RenderContext& ctx = renderContext();

    restore(*demo, start);
    clearGlowSquares(ctx, demo->textureBase);
    const std::vector<FrameRedraws> frames = lookAhead(*demo, showTime, options.frameLimit, advanceCounter);
    const std::vector<Attempt> attempts = attemptsFor(frames, options);
    // The show's numbers where each later attempt begins, kept on the way to the first.
    std::vector<SeekPoint> points;
    GlowBracket bracket;
    if (options.proven) prepareGlowBracket(bracket);

    // Only the last frames before the target put their picture on the window, as every frame
    // of a run does; the others are drawn for their off-screen pictures alone.
    constexpr size_t kComposedFrames = 2;
    // The plants' stems are compiled in one frame, drawn in every attempt that goes through it.
    auto drawsStems = [&](size_t f) { return frames[f].plantLists && !demo->plantListsCompiled; };
    auto goThrough = [&](size_t f, bool draw) {
        advanceCounter();
        if (draw || drawsStems(f)) {
            demo->composesWindow = f + kComposedFrames >= frames.size();
            updateFrame();
            demo->composesWindow = true;
            ++result.framesDrawn;
        } else {
            skipFrame();
        }
    };

    for (size_t k = 0; k < attempts.size(); ++k) {
        const Attempt& attempt = attempts[k];
        // The last attempt draws every frame since the start: nothing left to prove.
        const bool last = k + 1 == attempts.size();
        const bool bracketed = options.proven && !(last && attempt.start == 0);
        ++result.attempts;
        size_t f = 0;
        if (k == 0) {
            for (; f < attempt.start; ++f) {
                const bool laterStartsHere = std::any_of(attempts.begin() + 1, attempts.end(),
                                                         [f](const Attempt& a) { return a.start == f && f > 0; });
                if (laterStartsHere) points.push_back({f, stateNow(*demo)});
                if (stopAsked && stopAsked()) break;
                goThrough(f, false);
            }
        } else {
            const auto point = std::find_if(points.begin(), points.end(),
                                            [&](const SeekPoint& p) { return p.frame == attempt.start; });
            restore(*demo, point != points.end() ? point->state : start);
            if (attempt.start == 0) clearGlowSquares(ctx, demo->textureBase);
            f = attempt.start;
        }
        if (f == attempt.start) {
            demo->glowBracket = bracketed ? &bracket : nullptr;
            bracket.lowerPixels = bracket.upperPixels = {};
            for (; f < frames.size(); ++f) {
                for (int s = 0; bracketed && s < kGlowSquareCount; ++s)
                    if (attempt.squareStart[s] == f)
                        openGlowSquare(ctx, demo->textureBase, bracket, static_cast<GlowSquare>(s), f == 0);
                if (stopAsked && stopAsked()) break;
                goThrough(f, attempt.draw[f]);
            }
            demo->glowBracket = nullptr;
        }
        if (f < frames.size()) {
            result.stopped = true;
            break;
        }
        result.settledWarmUp = last && attempt.start == 0 ? static_cast<long>(frames.size()) : attempt.warmUp;
        if (!options.proven) break;
        if (!bracketed || glowBracketMet(bracket)) {
            result.proven = true;
            break;
        }
    }
    if (options.proven) closeGlowBracket(bracket);
    result.framesAdvanced = static_cast<long>(frames.size());
    return result;
}

namespace {

// The live clock's own step: one frame of a 60 Hz display.
constexpr int64_t kLiveStepsPerSecond = 60;

uint32_t musicFrameAtCount(int64_t count) {
    return static_cast<uint32_t>(std::floor(static_cast<double>(count) * musicFrequency() / kLiveStepsPerSecond));
}

void advanceLiveCounter() {
    platform::advanceVirtualCounter(1);
    holdMusicAt(musicFrameAtCount(platform::virtualCount()));
}

// The clock from 0 on the virtual counter, the music held at its start; then the seek.
void seekLive(const MainDemo& demoAtStart, double showTime, long frameLimit, bool proven) {
    platform::useVirtualCounter(kLiveStepsPerSecond);
    resetTimer();
    DemoClock& clock = demoClock();
    clock = DemoClock{};
    clock.lastRead = readTimer();
    holdMusicAt(0);
    const ShowStart start{demoAtStart, demoClock(), processTimer(), platform::virtualCount()};
    const SeekOptions options{.warmUpFrames = kWarmUpFrames, .proven = proven, .frameLimit = frameLimit};
    seekShow(start, showTime, advanceLiveCounter, options);
}

}  // namespace

void goLiveTo(const MainDemo& demoAtStart, double showTime) {
    // Playing on, a level in a few pixels of the glow does not show: the quick seek.
    seekLive(demoAtStart, showTime, -1, false);
    resumeLive();
}

void holdLiveAt(const MainDemo& demoAtStart, double showTime, long frame) {
    // A paused frame is looked at closely: the glow squares are proven.
    seekLive(demoAtStart, frame >= 0 ? kEndTime : showTime, frame, true);
    stepLiveFrame();
}

void stepLiveFrame() {
    if (!platform::virtualCounterActive()) return;
    advanceLiveCounter();
    updateFrame();
}

void resumeLive() {
    platform::useRealCounter();
    resetTimer();
    demoClock().lastRead = readTimer();
    playMusicFrom(static_cast<uint32_t>(std::max(0.0, demoClock().time) * musicFrequency()));
}

long liveFrame() { return platform::virtualCounterActive() ? static_cast<long>(platform::virtualCount()) - 1 : -1; }

void startShowAt(double showTime) {
    if (showTime <= 0.0) return;
    const auto* demo = dynamic_cast<const MainDemo*>(effectTable[0]);
    if (demo) goLiveTo(*demo, showTime);
}
