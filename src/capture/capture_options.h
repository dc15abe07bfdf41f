#pragma once
// What an offline rendering run produces.

#include <limits>
#include <string>

struct CaptureOptions {
    std::string output;        // a folder for numbered PNG frames
    long fpsNumerator = 60;    // frame rate as a fraction, 60000/1001 and the like
    long fpsDenominator = 1;
    double from = 0.0;         // frames whose show time is below are computed, not kept
    double to = std::numeric_limits<double>::infinity();  // rendering stops past this show time
};
