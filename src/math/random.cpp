#include "math/random.h"

#include <cmath>

ShowRandom& showRandom() {
    static ShowRandom generator;
    return generator;
}

void reseedRandom(double value) {
    const auto whole = static_cast<int64_t>(std::trunc(value));
    showRandom().seed(static_cast<uint32_t>(whole));
}

int randomInt() { return showRandom().next(); }

double random01() { return showRandom().next01(); }
