#pragma once
// Scalar helpers shared by every drawing block. trunc rounds toward zero (every double to
// integer conversion of the show truncates); frac keeps the sign of its argument.

#include <cmath>

inline double clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline double clamp01(double x) { return clamp(x, 0.0, 1.0); }
inline double frac(double x) { return x - std::trunc(x); }

inline constexpr double kPi = 3.14159265358979323846;
