/*
 * Turns a capture's numbers into one line of text and chooses the pace at which such lines appear;
 * it prints nothing itself.
 */
#include "capture/capture_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string formatCaptureProgress(long frame, double showTime, double endTime, double framesPerSecond,
                                  double secondsLeft) {
    // An end time of zero or less reads as 100%, which avoids the division.
    const double percent = endTime > 0.0 ? std::clamp(100.0 * showTime / endTime, 0.0, 100.0) : 100.0;
    char text[128];
    if (std::isnan(secondsLeft)) {
        std::snprintf(text, sizeof text, "frame %ld  %5.1f%%  %6.1f fps", frame, percent, framesPerSecond);
        return text;
    }
    // lround has no usable result for infinity, so that shows 0:00, as negative values do; 125.4
    // becomes 2:05.
    const long left = std::isfinite(secondsLeft) && secondsLeft > 0.0 ? std::lround(secondsLeft) : 0;
    std::snprintf(text, sizeof text, "frame %ld  %5.1f%%  %6.1f fps  %ld:%02ld left", frame, percent, framesPerSecond,
                  left / 60, left % 60);
    return text;
}

ProgressPace progressPace(bool toTerminal) {
    if (toTerminal) return {true, std::chrono::milliseconds(500)};
    return {false, std::chrono::milliseconds(5000)};
}
