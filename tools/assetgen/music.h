#pragma once
// Renders the score through its instruments, effects and the master chain into a stereo
// track at 44.1 kHz, ready for encoding.

#include "synth.h"

struct MusicTrack {
    StereoBuffer audio;
    float peak = 0;          // largest absolute sample after mastering
    float limiterInput = 0;  // peak before the limiter, for the report
};

MusicTrack renderMusic();
