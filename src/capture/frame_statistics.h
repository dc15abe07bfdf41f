#pragma once
// Figures over per-frame times.

#include <vector>

// The p-th percentile (0..100) of values, interpolated linearly between the two nearest
// ranks; 0 for no values.
double percentile(std::vector<double> values, double p);
