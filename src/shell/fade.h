#pragma once
// The end of the show and the Escape fade-out: both are decided on the show time.

#include <algorithm>

#include "audio/music.h"
#include "math/scalar.h"

// The show ends at the first frame whose show time exceeds the single-precision 191.15.
inline constexpr double kEndTime = static_cast<double>(191.15f);

// Where the show ends: at kEndTime, or earlier where its music ends (a cut or damaged music
// file): the show runs as far as its music, and its clock, which follows the music, would
// run on without it unlike any full run.
inline double showEndTime() { return std::min(kEndTime, musicEndTime()); }
// The music ends before the show does (known once the whole track is decoded).
inline bool musicEndsTheShow() { return musicEndTime() < kEndTime; }
// The fade runs at the single-precision 0.8 per second and ends past the single-precision
// 0.999.
inline constexpr double kFadeRate = static_cast<double>(0.8f);
inline constexpr double kFadeEnd = static_cast<double>(0.999f);

inline bool showTimeIsUp(double time) { return time > showEndTime(); }

// Says once, on stderr, where a short music ends the show; false until that is known.
struct FadeState;
void sayWhereShortMusicEndsTheShow(FadeState& state);

struct FadeLevel {
    double f = 0.0;     // 0 .. 1: how far the picture and the sound have gone to black
    int volume = 255;   // 255 - 255 f, truncated
    bool finished = false;
};

// Inline, so that a build without the drawing (see web_show.h) has the fade of the sound.
inline FadeLevel fadeLevel(double time, double fadeStart) {
    FadeLevel level;
    const double a = (time - fadeStart) * kFadeRate;
    level.f = clamp01(a);
    level.volume = static_cast<int>(255.0 - 255.0 * level.f);
    level.finished = level.f > kFadeEnd;
    return level;
}

// Multiplies every pixel of the current picture by 1 - f, leaving all GL state as it was.
void darkenFrame(double f);
