#include "math/random.h"

#include <cmath>

ShowRandom& showRandom() {
    static ShowRandom generator;
    return generator;
}

void reseedRandom(double value) {
    // The integer part modulo 2^32, computed in double so that every finite value has one
    // (fmod is exact); a value that is not finite seeds 0.
    double whole = std::isfinite(value) ? std::fmod(std::trunc(value), 4294967296.0) : 0.0;
    if (whole < 0.0) whole += 4294967296.0;
    showRandom().seed(static_cast<uint32_t>(whole));
}

int randomInt() { return showRandom().next(); }

double random01() { return showRandom().next01(); }
