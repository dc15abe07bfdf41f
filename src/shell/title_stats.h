#pragma once
// The statistics line written into the window title every frame.

#include <array>

inline constexpr int kTitleStatsSize = 100;
using TitleStatsLine = std::array<char, kTitleStatsSize>;

// 86 spaces and 14 zero bytes, with "X:", "Y:", "Time:", "Fps:", "Aux:" at columns 0, 20,
// 40, 60, 80 and their numbers (six significant digits, %g) three, three, five, four and
// four columns further on. A long number overwrites the start of the next label's area;
// the last may run past column 86 into the zero bytes; none runs past the buffer, whose
// last byte always stays zero.
TitleStatsLine formatTitleStats(double mouseX, double mouseY, double time, double fps, double aux);

// Formats the line from the frame input and the clock and sets it as the window title.
void showTitleStats(double aux);
