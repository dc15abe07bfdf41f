#pragma once
// Reaching any moment of the show without drawing the frames before it.
//
// A frame leaves two kinds of state to the next. The clocks, the timers, the fluid, the
// mesh heights and the fractal's angles are numbers: a skipped frame advances them exactly
// as a drawn one does. The glow squares that are fed back into themselves every frame
// (slots 51, 52 and 252) and the plants' stems, compiled into lists once, are pictures: only
// drawing makes them. A seek therefore starts again from the show's beginning, looks ahead
// on the clocks alone to find, among the frames before the target, the last redraws of each
// square and the frame that compiles the stems, draws those and the last few frames before
// the target, and only advances the others. Each square keeps a shrinking share of its old
// content, so a few redraws nearly always settle it; where its picture stands still, 8-bit
// rounding can keep a texel one level off for longer. A proven seek runs every square's
// redraws from black and from white at once (show/glow_bracket.h): when both runs end equal,
// the square holds what a run from the start holds; when not, it draws twice as many frames
// and tries again, at worst every frame since the start.

#include <cstdint>
#include <functional>

#include "show/main_demo.h"
#include "timing/demo_clock.h"
#include "timing/timer.h"

// How many redraws of each glow square, and how many frames just before the target, a seek
// draws first. Measured with the seek tests (see the README, "What a frame remembers"):
// 24 settles the squares at nearly every moment at 5 frames per second.
inline constexpr int kWarmUpFrames = 24;

// The show's numbers at its start, taken before the first frame; every seek goes from there.
struct ShowStart {
    MainDemo demo;
    DemoClock clock;
    Timer timer;
    int64_t count = 0;
};

// The state of the show now, which must be before its first frame.
ShowStart showStartNow();

struct SeekOptions {
    int warmUpFrames = kWarmUpFrames;  // the first attempt's warm-up
    // True: prove the glow squares settled, drawing more where they have not. False: one
    // attempt, trusted (live play, where a level in a few pixels does not show).
    bool proven = true;
    long frameLimit = -1;  // when >= 0: go through this many frames, whatever their time
};

struct SeekResult {
    long framesAdvanced = 0;  // frames from the show's start to the target, drawn or not
    long framesDrawn = 0;     // frames drawn, over all attempts
    int attempts = 0;
    long settledWarmUp = 0;   // the warm-up of the last attempt (every frame: framesAdvanced)
    bool proven = false;      // the glow squares were shown to be those of a run from the start
    bool stopped = false;     // stopAsked said so before the target was reached
};

// Puts the show back to `start` and goes through the frames whose show time, after their
// clock step, stays below showTime, so that the next frame is the first at or after it, in
// the state a run from the start leaves. advanceCounter moves the clock's time source by one
// frame step; it is called once before each frame, as the caller's own loop does. Needs the
// virtual counter. Stops short, the next frame ending the show, when the show ends before
// showTime. stopAsked, when given, is asked before each frame: true stops the seek where it
// is (a capture interrupted by a signal), with stopped set.
SeekResult seekShow(const ShowStart& start, double showTime, const std::function<void()>& advanceCounter,
                    const SeekOptions& options = {}, const std::function<bool()>& stopAsked = {});

// Live play from a later moment: goes through the frames before showTime at 60 steps a
// second on a virtual clock, with the music held at the clock's time, then hands the clock
// back to the timer and plays the music on from there, in step with the picture.
void startShowAt(double showTime);

// Live play's moves, each from the show's start (demoAtStart: the demo object before its
// first frame) on the virtual clock of 60 steps a second, the music held at the clock's time.
// goLiveTo plays on from showTime afterwards, the clock back on the timer and the music with
// it. holdLiveAt stays there, paused: it draws the frame at showTime, or with frame >= 0 that
// frame of a 60-a-second run (frame 0 is the first), and leaves the clock on the virtual
// counter, where stepLiveFrame draws the next frame. resumeLive plays on from a pause.
void goLiveTo(const MainDemo& demoAtStart, double showTime);
void holdLiveAt(const MainDemo& demoAtStart, double showTime, long frame = -1);
void stepLiveFrame();
void resumeLive();
// The frame of a 60-a-second run that holdLiveAt or stepLiveFrame drew last.
long liveFrame();
