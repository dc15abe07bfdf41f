#pragma once
// The golden frames: the show's picture at chosen moments, stored in tests/golden/ and listed
// with their show times in tests/golden/frames.txt, and how close a capture must come to them.

#include <filesystem>
#include <string>
#include <vector>

#include "support/rgb_image.h"

// Two renderers that agree on the show still round colours differently after the long chains
// of blending, feedback glow and blur, and may place polygon edges and point sprites one pixel
// apart. A pixel counts as different when one of its channels is off by more than
// kGoldenChannelTolerance; a frame fails when more than kGoldenShareTolerance of its pixels
// differ. Measured on these frames: Mesa's softpipe against llvmpipe differs on at most 0.06%
// of the pixels by more than 32 (largest difference 45); the frame one step (0.2 s) later
// differs on 1.2% (the dark opening) to 31% of them. The tolerance sits between the two, with
// room on both sides.
inline constexpr int kGoldenChannelTolerance = 32;
inline constexpr double kGoldenShareTolerance = 0.005;

struct GoldenFrame {
    double time = 0.0;
    std::string name;
};

struct GoldenList {
    std::string fps;
    std::vector<GoldenFrame> frames;
};

// tests/golden in the source tree.
std::filesystem::path goldenFolder();

// frames.txt: an "fps N" line and "TIME NAME" lines; # starts a comment.
GoldenList readGoldenList(const std::filesystem::path& file);

// The times as an --at argument: "T1,T2,...".
std::string timesArgument(const std::vector<GoldenFrame>& frames);

// Whether actual matches the golden picture within the tolerance; describes the difference.
bool matchesGolden(const RgbImage& expected, const RgbImage& actual, std::string& description);
