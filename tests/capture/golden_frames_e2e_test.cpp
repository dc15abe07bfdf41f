// The show against its golden frames: one headless capture from the start of the show keeps
// the chosen moments listed in tests/golden/frames.txt, each compared with the stored picture
// within a tolerance; and two captures of the same stretch give identical frames.
// When a comparison fails, the captured frame and a difference picture are left in
// <build>/golden-check/ for a person to look at. scripts/update-golden stores new frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/rgb_image.h"
#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Two renderers that agree on the show still round colours differently after the long chains
// of blending, feedback glow and blur, and may place polygon edges and point sprites one pixel
// apart. A pixel counts as different when one of its channels is off by more than
// kChannelTolerance; a frame fails when more than kShareTolerance of its pixels differ.
// Measured on these frames: Mesa's softpipe against llvmpipe differs on at most 0.06% of the
// pixels by more than 32 (largest difference 45); the frame one step (0.2 s) later differs on
// 1.2% (the dark opening) to 31% of them. The tolerance sits between the two, with room on
// both sides.
constexpr int kChannelTolerance = 32;
constexpr double kShareTolerance = 0.005;

struct GoldenFrame {
    double time = 0.0;
    std::string name;
};

struct GoldenList {
    std::string fps;
    std::vector<GoldenFrame> frames;
};

GoldenList readGoldenList(const fs::path& file) {
    GoldenList list;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string first, second;
        fields >> first >> second;
        if (first == "fps")
            list.fps = second;
        else
            list.frames.push_back({std::stod(first), second});
    }
    return list;
}

std::string timesArgument(const std::vector<GoldenFrame>& frames) {
    std::string text;
    for (const GoldenFrame& f : frames) text += (text.empty() ? "" : ",") + std::to_string(f.time);
    return text;
}

std::vector<fs::path> pngsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The generated assets: golden frames picture the real show.
fs::path showData(const TempDir& scratch) {
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    EXPECT_EQ(data, fs::path(HALVEX_TEST_DATA_DIR));
    return data;
}

#define SKIP_WITHOUT_SHOW_DATA()                                                                          \
    if (!showDataBuilt())                                                                                 \
    GTEST_SKIP() << "the golden frames picture the real show: they need the generated data in "          \
                 << HALVEX_TEST_DATA_DIR << " (build with HALVEX_ASSETS=ON)"

// Captures the first frame at or after each time into folder (emptied first).
std::vector<fs::path> capture(const fs::path& data, const std::string& fps, const std::vector<GoldenFrame>& frames,
                              const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    ProgramSetup setup;
    setup.arguments = {"--no-dialogs", "--data",    data.string(), "--capture", folder.string() + "/",
                       "--fps",        fps,         "--at",        timesArgument(frames)};
    const ProgramRun r = runHalvex(setup);
    EXPECT_EQ(r.status, 0) << r.err;
    return pngsIn(folder);
}

TEST(GoldenFramesE2E, ChosenMomentsMatchTheStoredFrames) {
    SKIP_WITHOUT_SHOW_DATA();
    const fs::path golden = fs::path(HALVEX_SOURCE_DIR) / "tests" / "golden";
    const GoldenList list = readGoldenList(golden / "frames.txt");
    ASSERT_FALSE(list.frames.empty());
    TempDir scratch;
    const fs::path data = showData(scratch);
    // golden-check/ holds the frames of the last run's failing comparisons only.
    const fs::path check = fs::path(HALVEX_TEST_BINARY_DIR) / "golden-check";
    std::error_code ec;
    fs::remove_all(check, ec);
    const std::vector<fs::path> captured = capture(data, list.fps, list.frames, scratch.path() / "frames");
    ASSERT_EQ(captured.size(), list.frames.size());

    for (size_t i = 0; i < list.frames.size(); ++i) {
        const std::string& name = list.frames[i].name;
        const fs::path actualPath = check / (name + ".png");
        std::string error;
        RgbImage expected, actual;
        ASSERT_TRUE(readPngImage(captured[i].string(), actual, error)) << error;
        if (!readPngImage((golden / (name + ".png")).string(), expected, error)) {
            fs::create_directories(check, ec);
            fs::copy_file(captured[i], actualPath, fs::copy_options::overwrite_existing, ec);
            ADD_FAILURE() << error << "; scripts/update-golden stores the golden frames";
            continue;
        }
        const ImageDifference d = compareImages(expected, actual, kChannelTolerance);
        const bool same = d.sameSize && d.shareOver <= kShareTolerance;
        if (!same) {
            fs::create_directories(check, ec);
            fs::copy_file(captured[i], actualPath, fs::copy_options::overwrite_existing, ec);
            const fs::path picture = check / (name + "-difference.png");
            writePngImage(picture.string(), differenceImage(expected, actual, kChannelTolerance), error);
            char figures[160];
            std::snprintf(figures, sizeof figures,
                          "%.3f%% of the pixels differ by more than %d (allowed %.3f%%; largest %d, mean %.2f)",
                          100.0 * d.shareOver, kChannelTolerance, 100.0 * kShareTolerance, d.largest, d.meanDifference);
            ADD_FAILURE() << name << " at " << list.frames[i].time << " s: "
                          << (d.sameSize ? figures : "not an 800x600 picture") << "; see " << actualPath << " and "
                          << picture;
        }
    }
}

TEST(GoldenFramesE2E, TwoRunsGiveIdenticalFrames) {
    SKIP_WITHOUT_SHOW_DATA();
    TempDir scratch;
    const fs::path data = showData(scratch);
    // A stretch with the dark letters, the rising ground and its text strips.
    const std::vector<GoldenFrame> moments = {{6.0, "a"}, {17.3, "b"}, {24.9, "c"}};
    const std::vector<fs::path> first = capture(data, "5", moments, scratch.path() / "first");
    const std::vector<fs::path> second = capture(data, "5", moments, scratch.path() / "second");
    ASSERT_EQ(first.size(), moments.size());
    ASSERT_EQ(second.size(), moments.size());
    for (size_t i = 0; i < moments.size(); ++i) {
        EXPECT_EQ(first[i].filename(), second[i].filename());
        std::string error;
        RgbImage a, b;
        ASSERT_TRUE(readPngImage(first[i].string(), a, error)) << error;
        ASSERT_TRUE(readPngImage(second[i].string(), b, error)) << error;
        EXPECT_TRUE(a.pixels == b.pixels) << "frames at " << moments[i].time << " s differ between two runs";
    }
}

}  // namespace
