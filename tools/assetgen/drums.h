#pragma once
// Drum and effect sounds, each made from oscillators and filtered noise.

#include <cstdint>

#include "synth.h"

enum class DrumKind {
    Kick,       // pitched sine thump with a click
    Snare,      // tone plus band-passed noise
    Clap,       // three quick noise bursts and a tail
    ClosedHat,  // short bright metallic noise
    OpenHat,    // the same, ringing longer
    Crash,      // long bright noise wash
    Boom,       // deep falling sine under an impact
    Riser,      // noise swept up in pitch and level over `length` seconds
    Swell,      // a reversed cymbal: noise rising to a cut-off over `length` seconds
};

struct DrumHit {
    double time = 0;  // seconds (for risers and swells: their start)
    DrumKind kind = DrumKind::Kick;
    float velocity = 1;
    float pan = 0;
    float length = 0;  // risers and swells: their duration; kicks: body decay (0 = normal)
    float tune = 1;    // pitch factor (snare rolls rise in pitch)
};

void renderDrum(StereoBuffer& bus, const DrumHit& hit, uint32_t seed);
