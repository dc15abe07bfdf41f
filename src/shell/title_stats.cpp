/*
 * Lays labels and numbers out at fixed columns of one buffer and makes it the window's title. The
 * buffer starts as zeros and only its first 86 bytes become spaces, so the title ends at the first
 * zero byte after the text.
 */
#include "shell/title_stats.h"

#include <cstdio>
#include <cstring>

#include "platform/window.h"
#include "shell/frame_loop.h"
#include "shell/window_state.h"
#include "timing/demo_clock.h"

namespace {

void put(TitleStatsLine& line, int column, const char* text) {
    // The last byte is held back for the closing zero: from column 84 at most 15 characters fit.
    const size_t room = static_cast<size_t>(kTitleStatsSize - 1 - column);
    const size_t length = std::strlen(text);
    // The text's own terminator is left out, as it would end the title right after the first
    // label.
    std::memcpy(line.data() + column, text, length < room ? length : room);
}

void putNumber(TitleStatsLine& line, int column, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    put(line, column, text);
}

}  // namespace

TitleStatsLine formatTitleStats(double mouseX, double mouseY, double time, double fps, double aux) {
    TitleStatsLine line{};
    std::memset(line.data(), ' ', 86);
    put(line, 0, "X:");
    putNumber(line, 3, mouseX);
    put(line, 20, "Y:");
    putNumber(line, 23, mouseY);
    put(line, 40, "Time:");
    putNumber(line, 45, time);
    put(line, 60, "Fps:");
    putNumber(line, 64, fps);
    put(line, 80, "Aux:");
    putNumber(line, 84, aux);
    return line;
}

void showTitleStats(double aux) {
    const DemoClock& clock = demoClock();
    const FrameInput& input = frameInput();
    const TitleStatsLine line =
        formatTitleStats(input.mouseX, input.mouseY, clock.time, framesPerSecond(clock), aux);
    platform::setWindowTitle(windowState().window, line.data());
}
