// The show captured at other sizes than its 800x600 design: a picture drawn at twice the
// size and reduced 2x2 against the golden frames and against the light of design-size
// frames, a 16:9 frame with the 4:3 picture centred
// between black sides (PNG and H.264), supersampling against a reduction done here, and
// sizes the driver cannot draw refused before anything is rendered.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/captured_frames.h"
#include "support/program_run.h"
#include "support/rgb_image.h"
#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The same measure as the golden frames: a pixel differs when one channel is off by more
// than 32. A larger picture reduced 2x2 must look like the design-size one: within the
// golden tolerance (0.5 %) is the aim; beyond 3 % the picture has changed.
constexpr int kChannelTolerance = 32;
constexpr double kShareLimit = 0.03;

struct Moment {
    double time;
    const char* name;  // of the golden frame
};

// Three moments by default: the opening's letters, lines and points (cheap to reach, so the
// supersampling check uses it), the ground with its text strips, and the first dip with the
// logo and the second scene's wire letters. HALVEX_ALL_GOLDEN_MOMENTS=1 measures all nine.
std::vector<Moment> moments() {
    const char* all = std::getenv("HALVEX_ALL_GOLDEN_MOMENTS");
    if (all && std::string(all) == "1")
        return {{8.0, "opening"},         {25.0, "ground-text-strips"}, {35.5, "dip-logo"},
                {44.0, "plants-name-plates"}, {85.0, "letters"},        {110.0, "chrome-letters"},
                {140.0, "fractal"},       {160.0, "vines"},             {186.0, "closing"}};
    return {{8.0, "opening"}, {25.0, "ground-text-strips"}, {35.5, "dip-logo"}};
}

std::string timesArgument(const std::vector<Moment>& list) {
    std::string text;
    for (const Moment& m : list) text += (text.empty() ? "" : ",") + std::to_string(m.time);
    return text;
}

fs::path realShowData(const TempDir& scratch) {
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    EXPECT_EQ(data, fs::path(HALVEX_TEST_DATA_DIR)) << "needs the generated assets (build with HALVEX_ASSETS=ON)";
    return data;
}

// The first frame at or after each of the times, at 5 frames per second like the golden
// frames unless fps says otherwise.
std::vector<fs::path> capture(const fs::path& data, const fs::path& folder, const std::string& times,
                              const std::vector<std::string>& extra, const std::string& fps = "5") {
    return captureMoments(data, folder, fps, times, extra);
}

bool allBlack(const RgbImage& image) {
    return std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t v) { return v == 0; });
}

TEST(RenderSizeE2E, TwiceTheSizeReducedTwoByTwoLooksLikeTheGoldenFrames) {
    TempDir scratch;
    const fs::path data = realShowData(scratch);
    const std::vector<Moment> list = moments();
    const std::vector<fs::path> big =
        capture(data, scratch.path() / "big", timesArgument(list), {"--size", "1600x1200"});
    ASSERT_EQ(big.size(), list.size());
    const fs::path golden = fs::path(HALVEX_SOURCE_DIR) / "tests" / "golden";
    RgbImage firstReduced;
    for (size_t i = 0; i < list.size(); ++i) {
        const RgbImage picture = readPicture(big[i]);
        ASSERT_EQ(picture.width, 1600);
        ASSERT_EQ(picture.height, 1200);
        const RgbImage reduced = reduceTwoByTwo(picture);
        if (i == 0) firstReduced = reduced;
        const ImageDifference d =
            compareImages(readPicture(golden / (std::string(list[i].name) + ".png")), reduced, kChannelTolerance);
        ASSERT_TRUE(d.sameSize);
        std::printf("%-20s %6.1f s: %.3f%% of the pixels differ by more than %d (largest %d, mean %.2f)\n",
                    list[i].name, list[i].time, 100.0 * d.shareOver, kChannelTolerance, d.largest, d.meanDifference);
        EXPECT_LE(d.shareOver, kShareLimit) << list[i].name;
    }

    // Supersampling 2 at 800x600 draws the same 1600x1200 picture and averages each 2x2
    // block on the GPU: the reduction made here, up to the rounding of one step.
    const std::vector<fs::path> smooth =
        capture(data, scratch.path() / "smooth", timesArgument({list[0]}), {"--supersample", "2"});
    ASSERT_EQ(smooth.size(), 1u);
    const ImageDifference d = compareImages(firstReduced, readPicture(smooth[0]), 1);
    ASSERT_TRUE(d.sameSize);
    EXPECT_EQ(d.pixelsOver, 0) << "largest difference " << d.largest;
}

// Points or lines drawn thinner or thicker than the design's shift the light of a whole
// region by a few levels where they add up or feed a glow: far below the 32 levels the share
// above counts, but plain in the mean signed difference of each channel. Three moments: the
// first dip (the second scene's wire letters and its glow), the second scene while the
// fractal fades in, and the fractal at a density where its points do not yet saturate.
constexpr double kLightLimit = 0.5;  // levels of 255
constexpr int kSmallDifference = 8;

TEST(RenderSizeE2E, TwiceTheSizeReducedTwoByTwoKeepsTheLight) {
    TempDir scratch;
    const fs::path data = realShowData(scratch);
    const std::vector<Moment> list = {{35.5, "dip"}, {127.0, "second scene"}, {131.0, "fractal"}};
    // A coarse frame step keeps the long run short; both sizes take the same steps, so they
    // show the same moments.
    const std::string fps = "2";
    const std::vector<fs::path> big = capture(data, scratch.path() / "big", timesArgument(list),
                                              {"--size", "1600x1200"}, fps);
    const std::vector<fs::path> design = capture(data, scratch.path() / "design", timesArgument(list), {}, fps);
    ASSERT_EQ(big.size(), list.size());
    ASSERT_EQ(design.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const RgbImage reduced = reduceTwoByTwo(readPicture(big[i]));
        const RgbImage expected = readPicture(design[i]);
        const ImageDifference d = compareImages(expected, reduced, kChannelTolerance);
        ASSERT_TRUE(d.sameSize) << list[i].name;
        const ImageDifference small = compareImages(expected, reduced, kSmallDifference);
        std::printf("%-14s %6.1f s: %.2f%% off by more than %d, %.2f%% by more than %d, mean %+.2f %+.2f %+.2f\n",
                    list[i].name, list[i].time, 100.0 * d.shareOver, kChannelTolerance, 100.0 * small.shareOver,
                    kSmallDifference, d.meanSigned[0], d.meanSigned[1], d.meanSigned[2]);
        EXPECT_LE(d.shareOver, kShareLimit) << list[i].name;
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(d.meanSigned[c]), kLightLimit) << list[i].name << ", channel " << "RGB"[c];
    }
}

TEST(RenderSizeE2E, WideFrameHoldsThePictureCentredBetweenBlackSides) {
    TempDir scratch;
    const fs::path data = realShowData(scratch);
    const std::vector<fs::path> wide = capture(data, scratch.path() / "wide", "25", {"--size", "1920x1080"});
    const std::vector<fs::path> exact = capture(data, scratch.path() / "exact", "25", {"--size", "1440x1080"});
    ASSERT_EQ(wide.size(), 1u);
    ASSERT_EQ(exact.size(), 1u);
    const RgbImage frame = readPicture(wide[0]);
    ASSERT_EQ(frame.width, 1920);
    ASSERT_EQ(frame.height, 1080);
    EXPECT_TRUE(allBlack(crop(frame, 0, 0, 240, 1080))) << "left side";
    EXPECT_TRUE(allBlack(crop(frame, 1680, 0, 240, 1080))) << "right side";
    // The centre is the 1440x1080 picture itself, pixel for pixel, and it shows something.
    const RgbImage centre = crop(frame, 240, 0, 1440, 1080);
    const RgbImage picture = readPicture(exact[0]);
    EXPECT_TRUE(centre.pixels == picture.pixels);
    EXPECT_FALSE(allBlack(crop(centre, 0, 200, 1440, 680)));
}

TEST(RenderSizeE2E, WideVideoIsA1920x1080H264Stream) {
    TempDir scratch;
    const fs::path data = realShowData(scratch);
    const fs::path video = scratch.path() / "wide.mp4";
    ProgramSetup setup;
    setup.arguments = {"--no-dialogs", "--data", data.string(), "--capture", video.string(), "--fps", "5",
                       "--at",         "25",     "--size",      "1920x1080"};
    const ProgramRun r = runHalvex(setup);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string probed = probeMedia(video.string(), "stream=codec_name,pix_fmt,width,height,nb_read_frames", "v",
                                          true);
    EXPECT_EQ(probeValue(probed, "codec_name"), "h264") << probed;
    EXPECT_EQ(probeValue(probed, "pix_fmt"), "yuv420p");
    EXPECT_EQ(probeValue(probed, "width"), "1920");
    EXPECT_EQ(probeValue(probed, "height"), "1080");
    EXPECT_EQ(probeValue(probed, "nb_read_frames"), "1");
}

TEST(RenderSizeE2E, SizesTheDriverCannotDrawAreRefusedBeforeRendering) {
    TempDir scratch;
    const fs::path data = realShowData(scratch);
    struct Case {
        std::vector<std::string> args;
        const char* named;
    };
    // 7680x4320 four times over is a 30720-pixel-wide picture: beyond any renderbuffer here.
    const std::vector<Case> cases = {
        {{"--size", "7680x4320", "--supersample", "4"}, "GL_MAX_"},
        {{"--size", "1920x"}, "WIDTHxHEIGHT"},
        {{"--size", "100x100"}, "320x240"},
        {{"--supersample", "9"}, "1 to 4"},
    };
    for (const Case& c : cases) {
        const fs::path folder = scratch.path() / "refused";
        ProgramSetup setup;
        setup.arguments = {"--no-dialogs", "--data", data.string(), "--capture", folder.string() + "/", "--to", "1"};
        setup.arguments.insert(setup.arguments.end(), c.args.begin(), c.args.end());
        const ProgramRun r = runHalvex(setup);
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_TRUE(pngsIn(folder).empty()) << c.args[1];
        EXPECT_EQ(r.err.find("frames kept"), std::string::npos) << r.err;
    }
}

}  // namespace
