/*
 * Sorts its own copy of the values, leaving the caller's order alone, and interpolates between
 * neighbours.
 */
#include "capture/frame_statistics.h"

#include <algorithm>
#include <cmath>

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // For 10, 20, 30, 40 and p = 50 the rank is 1.5, so the result is 20 + 10 * 0.5 = 25.
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(rank));
    // At p = 100 below is already the last index.
    const size_t above = std::min(below + 1, values.size() - 1);
    const double share = rank - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * share;
}
