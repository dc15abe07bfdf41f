// The seek against the run it stands for: frames kept after seeking must be byte for byte the
// frames of a run that draws every frame from the start with the same frame step. Each backend
// is checked against its own full run, at the design size and at a smaller one, at the golden
// moments, at moments drawn from a seed the test prints, and at the edges that matter (the
// fluid's stretch, the dips, the scenes' schedule, the time warps, the closing fade).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "shell/seek.h"
#include "support/captured_frames.h"
#include "support/golden_frames.h"
#include "support/program_run.h"
#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The golden tests' coarse step: a run from the start draws only a thousand frames.
constexpr const char* kFps = "5";

// Moments where a state changes: the fluid starts (15) and stops for a dip (34.5), the plants'
// stems freeze (53), a time warp runs (65.2), the fluid ends (116), the schedule's blocks
// switch (124, 153), the glow gets its intermediate square (124), the closing darkening
// (182) and the last frames.
const std::vector<double> kEdgeMoments = {15.01, 34.49, 53.02, 65.3, 99.01, 116.1, 124.05, 133.2, 153.1, 182.5, 190.9};

// The moments are drawn from this seed unless HALVEX_SEEK_SEED names another ("random" for a
// fresh one): a suite that passes keeps passing, and any seed a failure prints can be rerun.
unsigned seekSeed() {
    const char* given = std::getenv("HALVEX_SEEK_SEED");
    if (!given) return 20261218u;
    if (std::string(given) == "random") return std::random_device{}();
    return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
}

std::string timesText(const std::vector<double>& times) {
    std::string text;
    char number[32];
    for (double t : times) {
        std::snprintf(number, sizeof number, "%.3f", t);
        text += (text.empty() ? "" : ",") + std::string(number);
    }
    return text;
}

struct SeekCase {
    const char* gl;
    const char* size;
};

void PrintTo(const SeekCase& c, std::ostream* out) { *out << "--gl " << c.gl << " --size " << c.size; }

class SeekE2E : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SeekE2E, KeptFramesAreTheFramesOfARunFromTheStart) {
    if (!showDataBuilt()) GTEST_SKIP() << "the show's frames need the generated data (HALVEX_ASSETS=ON)";
    const SeekCase c = GetParam();
    const unsigned seed = seekSeed();
    std::printf("seek moments drawn with seed %u (HALVEX_SEEK_SEED=%u repeats them)\n", seed, seed);
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> anywhere(0.3, 191.0);
    std::vector<double> moments;
    for (const GoldenFrame& g : readGoldenList(goldenFolder() / "frames.txt").frames) moments.push_back(g.time);
    moments.insert(moments.end(), kEdgeMoments.begin(), kEdgeMoments.end());
    // Drawn moments a frame or so away from another would share its frame.
    for (int drawn = 0; drawn < 6;) {
        const double t = anywhere(generator);
        if (std::none_of(moments.begin(), moments.end(), [t](double m) { return std::abs(m - t) < 0.5; })) {
            moments.push_back(t);
            ++drawn;
        }
    }
    std::sort(moments.begin(), moments.end());
    const std::string times = timesText(moments);

    TempDir scratch;
    const fs::path data(HALVEX_TEST_DATA_DIR);
    const std::vector<std::string> extra = {"--gl", c.gl, "--size", c.size};
    std::vector<std::string> full = extra;
    full.push_back("--no-seek");
    const std::vector<fs::path> expected = captureMoments(data, scratch.path() / "full", kFps, times, full);
    const std::vector<fs::path> sought = captureMoments(data, scratch.path() / "seek", kFps, times, extra);
    ASSERT_EQ(expected.size(), moments.size()) << "at " << times;
    ASSERT_EQ(sought.size(), expected.size()) << "at " << times;
    for (size_t i = 0; i < moments.size(); ++i) {
        // The same frame number: the seek lands on the frame a run from the start keeps.
        EXPECT_EQ(sought[i].filename(), expected[i].filename()) << "moment " << moments[i] << " s";
        const RgbImage a = readPicture(expected[i]);
        const RgbImage b = readPicture(sought[i]);
        const ImageDifference d = compareImages(a, b, 0);
        EXPECT_TRUE(d.sameSize && d.largest == 0)
            << "--gl " << c.gl << " --size " << c.size << ": the frame at " << moments[i] << " s ("
            << expected[i].filename() << ") differs from the run from the start: " << 100.0 * d.shareOver
            << "% of pixels, largest " << d.largest << ", mean signed " << d.meanSigned[0] << " " << d.meanSigned[1]
            << " " << d.meanSigned[2] << " (seed " << seed << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SeekE2E,
                         ::testing::Values(SeekCase{"fixed", "800x600"}, SeekCase{"core", "800x600"},
                                           SeekCase{"fixed", "480x360"}, SeekCase{"core", "480x360"}),
                         [](const auto& info) {
                             std::string size = info.param.size;
                             std::replace(size.begin(), size.end(), 'x', '_');
                             return std::string(info.param.gl) + "_" + size;
                         });

// A seek followed by a stretch: every frame of the stretch, not only the first, is the frame
// of the run from the start. The stretch crosses the start of the fluid's dip at 34.5 s.
TEST(SeekStretchE2E, EveryFrameAfterASeekIsTheFrameOfARunFromTheStart) {
    if (!showDataBuilt()) GTEST_SKIP() << "the show's frames need the generated data (HALVEX_ASSETS=ON)";
    TempDir scratch;
    auto capture = [&](const std::string& name, bool seek) {
        const fs::path folder = scratch.path() / name;
        fs::create_directories(folder);
        ProgramSetup setup;
        setup.arguments = {"--no-dialogs", "--data",   HALVEX_TEST_DATA_DIR, "--capture", folder.string() + "/",
                           "--fps",        kFps,       "--from",             "33.5",      "--to", "35.5"};
        if (!seek) setup.arguments.push_back("--no-seek");
        const ProgramRun r = runHalvex(setup);
        EXPECT_EQ(r.status, 0) << r.err;
        return pngsIn(folder);
    };
    const std::vector<fs::path> expected = capture("full", false);
    const std::vector<fs::path> sought = capture("seek", true);
    ASSERT_GE(expected.size(), 9u);
    ASSERT_EQ(sought.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sought[i].filename(), expected[i].filename());
        const ImageDifference d = compareImages(readPicture(expected[i]), readPicture(sought[i]), 0);
        EXPECT_TRUE(d.sameSize && d.largest == 0) << expected[i].filename() << ": largest difference " << d.largest;
    }
}

// The shortest warm-up: for moments where the glow squares took longest to forget, the seek is
// run from the start with fewer and fewer frames drawn before the kept one. A seek that draws
// nothing must differ (the squares' history shows), and the shortest warm-up that gives the
// frame of the full run must leave the program's own a margin of at least 8 frames (each
// redraw keeps at most 23 % of the square's old content, so 8 more take a surviving
// difference down by a factor of 100 000).
TEST(SeekWarmUpE2E, ShortestWarmUpLeavesAMargin) {
    if (!showDataBuilt()) GTEST_SKIP() << "the show's frames need the generated data (HALVEX_ASSETS=ON)";
    constexpr int kMargin = 8;
    const std::vector<double> moments = {28.8, 52.8, 62.05};
    TempDir scratch;
    const fs::path data(HALVEX_TEST_DATA_DIR);
    const std::vector<fs::path> expected =
        captureMoments(data, scratch.path() / "full", kFps, timesText(moments), {"--no-seek"});
    ASSERT_EQ(expected.size(), moments.size());
    bool someNeedWarmUp = false;
    for (size_t i = 0; i < moments.size(); ++i) {
        const RgbImage full = readPicture(expected[i]);
        int shortest = -1;
        for (int warmUp : {0, 4, 8, 12, 16, kWarmUpFrames - kMargin}) {
            if (warmUp > kWarmUpFrames - kMargin) break;
            const std::vector<fs::path> sought =
                captureMoments(data, scratch.path() / "seek", kFps, timesText({moments[i]}),
                               {"--warm-up", std::to_string(warmUp)});
            ASSERT_EQ(sought.size(), 1u);
            const ImageDifference d = compareImages(full, readPicture(sought[0]), 0);
            if (d.sameSize && d.largest == 0) {
                shortest = warmUp;
                break;
            }
        }
        std::printf("moment %.2f s: shortest warm-up giving the full run's frame: %d frames (the seek draws %d)\n",
                    moments[i], shortest, kWarmUpFrames);
        EXPECT_GE(shortest, 0) << "at " << moments[i] << " s even " << kWarmUpFrames - kMargin
                               << " frames of warm-up do not give the frame of the full run";
        if (shortest > 0) someNeedWarmUp = true;
    }
    EXPECT_TRUE(someNeedWarmUp) << "every moment came out right without drawing a frame before it: the history the "
                                   "warm-up stands for was not seen";
}

}  // namespace
