#pragma once
// Whole-bus effects: echo, reverb, kick ducking, and the master limiter.

#include <vector>

#include "synth.h"

// Ping-pong echo: the wet signal bounces between the sides, each repeat darker than the last.
// Adds the echoes (times wet) to the buffer itself.
void addPingPongDelay(StereoBuffer& bus, float seconds, float feedback, float wet, float dampHz);

// A Schroeder-Moorer room (eight damped combs and four all-passes per side) fed from `send`;
// the reverberated signal is added to `out`.
void addReverb(const StereoBuffer& send, StereoBuffer& out, float roomSize, float damping, float wet);

// Multiplies the bus by a gain that dips by `depth` at every kick and recovers with the time
// constant `recovery` (the pumping of pads and bass against the kick).
void duckUnderKicks(StereoBuffer& bus, const std::vector<double>& kickTimes, float depth, float recovery);

// Removes rumble below about 25 Hz (and any DC) with a gentle high-pass.
void highPass(StereoBuffer& bus, float cutoffHz);

// Look-ahead peak limiter: afterwards no sample exceeds `ceiling`. Gain changes are ramped
// over a few milliseconds ahead of each peak and released slowly.
void limitPeaks(StereoBuffer& bus, float ceiling);

// Largest absolute sample of both channels.
float peakOf(const StereoBuffer& bus);
