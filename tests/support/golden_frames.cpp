/*
 * Reads the golden list, turns its times into a capture argument and judges a captured picture
 * against the stored one. The fps stays text as it was read, while the times become numbers and
 * are printed anew by timesArgument.
 */
#include "support/golden_frames.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

fs::path goldenFolder() { return fs::path(HALVEX_SOURCE_DIR) / "tests" / "golden"; }

GoldenList readGoldenList(const fs::path& file) {
    GoldenList list;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string first, second;
        fields >> first >> second;
        // Any first field other than "fps" is taken as a time, and std::stod throws when it is not
        // a number.
        if (first == "fps")
            list.fps = second;
        else
            list.frames.push_back({std::stod(first), second});
    }
    return list;
}

std::string timesArgument(const std::vector<GoldenFrame>& frames) {
    std::string text;
    // std::to_string prints six decimals, so 8 and 25.2 become "8.000000,25.200000".
    for (const GoldenFrame& f : frames) text += (text.empty() ? "" : ",") + std::to_string(f.time);
    return text;
}

bool matchesGolden(const RgbImage& expected, const RgbImage& actual, std::string& description) {
    const ImageDifference d = compareImages(expected, actual, kGoldenChannelTolerance);
    if (!d.sameSize) {
        description = "not an 800x600 picture";
        return false;
    }
    char figures[160];
    std::snprintf(figures, sizeof figures,
                  "%.3f%% of the pixels differ by more than %d (allowed %.3f%%; largest %d, mean %.2f)",
                  100.0 * d.shareOver, kGoldenChannelTolerance, 100.0 * kGoldenShareTolerance, d.largest,
                  d.meanDifference);
    description = figures;
    // The share alone decides; largest and mean only inform the message. At 800x600 there are
    // 480000 pixels, so up to 2400 of them may be over the channel tolerance.
    return d.shareOver <= kGoldenShareTolerance;
}
