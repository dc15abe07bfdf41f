#pragma once
// The progress line of a capture: frame, percent of the stretch, frames per second and the
// time left, and how often and in which form it reaches stderr.

#include <chrono>
#include <string>

// secondsLeft that is not finite (NaN) leaves the time left out: the rate is not known yet.
std::string formatCaptureProgress(long frame, double showTime, double endTime, double framesPerSecond,
                                  double secondsLeft);

// On a terminal the line is rewritten in place twice a second; on a pipe or a file a plain
// line is added every few seconds, so that a log holds readable lines, not carriage returns.
struct ProgressPace {
    bool inPlace = true;
    std::chrono::milliseconds interval{500};
};

ProgressPace progressPace(bool toTerminal);

// The time left is estimated from the rate so far, which settles only after the first
// seconds of rendering; before that it is not shown.
inline constexpr double kTimeLeftAfterSeconds = 5.0;
