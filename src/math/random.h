#pragma once
// The show's random generator: the classic C-runtime linear congruential generator,
// state = state·214013 + 2531011 (mod 2^32), each draw returning bits 16..30 of the new
// state (0..32767). Our own, so every platform draws the same sequence.

#include <cstdint>

struct ShowRandom {
    uint32_t state = 1;

    void seed(uint32_t value) { state = value; }
    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff);
    }
    // next() / 32767: a double in [0, 1], 1 included.
    double next01() { return next() / 32767.0; }
};

// The one process-wide generator that every Part reseeds before it draws.
ShowRandom& showRandom();

// Reseeds with the integer part of value (truncation toward zero, then modulo 2^32).
void reseedRandom(double value);
int randomInt();
double random01();
