#pragma once
// Reaching a later moment of the show without drawing the frames before it.
//
// A frame leaves two kinds of state to the next. The clocks, the timers, the fluid, the
// mesh heights and the fractal's angles are numbers: a skipped frame advances them exactly
// as a drawn one does. The glow squares that are fed back into themselves every frame
// (slots 51, 52 and 252) and the plants' stems, compiled into lists once, are pictures: only
// drawing makes them. Each glow square keeps a shrinking share of its old content (at most
// 23 % per redraw, less after 8-bit rounding and blurring), so a few redraws before a frame
// make it the same as after every redraw since the start. The seek therefore looks ahead on
// the clocks alone to find, among the frames before the target, the last few frames that
// redrew each square and the frame that compiled the stems, draws those and the last few
// frames before the target, and only advances the others.

#include <functional>

// How many redraws of each glow square, and how many frames just before the target, the
// seek draws. The shortest that gives frames byte-identical to a run from the start was
// measured with the seek tests (see the README, "What a frame remembers"); this keeps a
// margin over it. One thing no warm-up settles: where the main scene's picture holds still
// from frame to frame (at high frame rates), the 8-bit rounding of the glow square's redraw
// can keep a texel one level off for as long as it stays still, so a few pixels of a later
// frame may differ by one level from a run from the start; --no-seek draws every frame.
inline constexpr int kWarmUpFrames = 24;

struct SeekResult {
    long framesAdvanced = 0;  // frames the show went through, drawn or not
    long framesDrawn = 0;     // of them, drawn
    bool stopped = false;     // stopAsked said so before the target was reached
};

// Goes through the frames whose show time, after their clock step, stays below showTime,
// so that the next frame is the first at or after it, in the state a run from the start
// would leave. advanceCounter moves the clock's time source by one frame step; it is called
// once before each frame, as the caller's own loop does. Needs the virtual counter. Stops
// short, the next frame ending the show, when the show ends before showTime.
// stopAsked, when given, is asked before each frame: true stops the seek where it is (a
// capture interrupted by a signal), with stopped set.
SeekResult seekShow(double showTime, const std::function<void()>& advanceCounter, int warmUpFrames = kWarmUpFrames,
                    const std::function<bool()>& stopAsked = {});

// Live play from a later moment: goes through the frames before showTime at 60 steps a
// second on a virtual clock, with the music held at the clock's time, then hands the clock
// back to the timer and plays the music on from there, in step with the picture.
void startShowAt(double showTime);
