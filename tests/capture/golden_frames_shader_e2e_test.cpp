// The show drawn by the shader backend against the golden frames the fixed-function backend
// stored: the nine chosen moments captured on an OpenGL 3.3 core and on an OpenGL ES 3.0
// context must match within the golden tolerance, and a 1600x1200 capture on the core
// context, reduced 2x2, must look like them as the fixed backend's does. Each moment's share
// of pixels off by more than 32 and its mean signed difference are printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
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

constexpr double kLightLimit = 0.5;  // levels of 255, mean signed difference of a channel

class GoldenFramesShaderE2E : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenFramesShaderE2E, ChosenMomentsMatchTheStoredFrames) {
    if (!showDataBuilt()) GTEST_SKIP() << "the golden frames need the generated data (HALVEX_ASSETS=ON)";
    const fs::path golden = goldenFolder();
    const GoldenList list = readGoldenList(golden / "frames.txt");
    ASSERT_FALSE(list.frames.empty());
    TempDir scratch;
    const std::vector<fs::path> captured =
        captureMoments(fs::path(HALVEX_TEST_DATA_DIR), scratch.path() / "frames", list.fps,
                       timesArgument(list.frames), {"--gl", GetParam()});
    ASSERT_EQ(captured.size(), list.frames.size());
    const fs::path check = fs::path(HALVEX_TEST_BINARY_DIR) / (std::string("golden-check-") + GetParam());
    std::error_code ec;
    fs::remove_all(check, ec);
    for (size_t i = 0; i < list.frames.size(); ++i) {
        const std::string& name = list.frames[i].name;
        const RgbImage expected = readPicture(golden / (name + ".png"));
        const RgbImage actual = readPicture(captured[i]);
        const ImageDifference d = compareImages(expected, actual, kGoldenChannelTolerance);
        ASSERT_TRUE(d.sameSize) << name;
        std::printf("--gl %-4s %-20s %6.1f s: %.4f%% off by more than %d (largest %d), mean signed %+.3f %+.3f %+.3f\n",
                    GetParam(), name.c_str(), list.frames[i].time, 100.0 * d.shareOver, kGoldenChannelTolerance,
                    d.largest, d.meanSigned[0], d.meanSigned[1], d.meanSigned[2]);
        if (d.shareOver > kGoldenShareTolerance) {
            fs::create_directories(check, ec);
            fs::copy_file(captured[i], check / (name + ".png"), fs::copy_options::overwrite_existing, ec);
            std::string error;
            writePngImage((check / (name + "-difference.png")).string(),
                          differenceImage(expected, actual, kGoldenChannelTolerance), error);
        }
        EXPECT_LE(d.shareOver, kGoldenShareTolerance) << name << " at " << list.frames[i].time << " s; see " << check;
        // The share above cannot see a broad shift of a few levels: the light must stay.
        for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(d.meanSigned[c]), kLightLimit) << name << ", channel " << "RGB"[c];
    }
}

INSTANTIATE_TEST_SUITE_P(CoreAndEs, GoldenFramesShaderE2E, ::testing::Values("core", "es"),
                         [](const auto& info) { return std::string(info.param); });

// The render-size check on the shader backend: as the fixed backend's, a 1600x1200 picture
// reduced 2x2 against the 800x600 golden frames, within the same 3 %.
TEST(RenderSizeShaderE2E, TwiceTheSizeReducedTwoByTwoLooksLikeTheGoldenFrames) {
    if (!showDataBuilt()) GTEST_SKIP() << "the golden frames need the generated data (HALVEX_ASSETS=ON)";
    constexpr double kShareLimit = 0.03;
    const std::vector<GoldenFrame> moments = {{8.0, "opening"}, {25.0, "ground-text-strips"}, {35.5, "dip-logo"}};
    TempDir scratch;
    const std::vector<fs::path> big = captureMoments(fs::path(HALVEX_TEST_DATA_DIR), scratch.path() / "big", "5",
                                                     timesArgument(moments), {"--gl", "core", "--size", "1600x1200"});
    ASSERT_EQ(big.size(), moments.size());
    for (size_t i = 0; i < moments.size(); ++i) {
        const RgbImage picture = readPicture(big[i]);
        ASSERT_EQ(picture.width, 1600);
        ASSERT_EQ(picture.height, 1200);
        const ImageDifference d = compareImages(readPicture(goldenFolder() / (moments[i].name + ".png")),
                                                reduceTwoByTwo(picture), kGoldenChannelTolerance);
        ASSERT_TRUE(d.sameSize);
        std::printf("--gl core 1600x1200 %-20s %6.1f s: %.3f%% off by more than %d, mean signed %+.2f %+.2f %+.2f\n",
                    moments[i].name.c_str(), moments[i].time, 100.0 * d.shareOver, kGoldenChannelTolerance,
                    d.meanSigned[0], d.meanSigned[1], d.meanSigned[2]);
        EXPECT_LE(d.shareOver, kShareLimit) << moments[i].name;
    }
}

}  // namespace
