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

#include "support/captured_frames.h"
#include "support/golden_frames.h"
#include "support/program_run.h"
#include "support/rgb_image.h"
#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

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

TEST(GoldenFramesE2E, ChosenMomentsMatchTheStoredFrames) {
    SKIP_WITHOUT_SHOW_DATA();
    const fs::path golden = goldenFolder();
    const GoldenList list = readGoldenList(golden / "frames.txt");
    ASSERT_FALSE(list.frames.empty());
    TempDir scratch;
    const fs::path data = showData(scratch);
    // golden-check/ holds the frames of the last run's failing comparisons only.
    const fs::path check = fs::path(HALVEX_TEST_BINARY_DIR) / "golden-check";
    std::error_code ec;
    fs::remove_all(check, ec);
    const std::vector<fs::path> captured =
        captureMoments(data, scratch.path() / "frames", list.fps, timesArgument(list.frames));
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
        std::string description;
        if (!matchesGolden(expected, actual, description)) {
            fs::create_directories(check, ec);
            fs::copy_file(captured[i], actualPath, fs::copy_options::overwrite_existing, ec);
            const fs::path picture = check / (name + "-difference.png");
            writePngImage(picture.string(), differenceImage(expected, actual, kGoldenChannelTolerance), error);
            ADD_FAILURE() << name << " at " << list.frames[i].time << " s: " << description << "; see "
                          << actualPath << " and " << picture;
        }
    }
}

TEST(GoldenFramesE2E, TwoRunsGiveIdenticalFrames) {
    SKIP_WITHOUT_SHOW_DATA();
    TempDir scratch;
    const fs::path data = showData(scratch);
    // A stretch with the dark letters, the rising ground and its text strips.
    const std::vector<GoldenFrame> moments = {{6.0, "a"}, {17.3, "b"}, {24.9, "c"}};
    const std::vector<fs::path> first = captureMoments(data, scratch.path() / "first", "5", timesArgument(moments));
    const std::vector<fs::path> second = captureMoments(data, scratch.path() / "second", "5", timesArgument(moments));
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
