#pragma once
// The progress line of a capture: frame, percent of the stretch, frames per second and the
// time left.

#include <string>

std::string formatCaptureProgress(long frame, double showTime, double endTime, double framesPerSecond,
                                  double secondsLeft);
