// The study capture (--views): beside each kept frame, the pictures the frame drew off screen,
// each once, named after it, at the size the frame draws it, and the frame itself the same
// bytes as without --views.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/captured_frames.h"
#include "support/program_run.h"
#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct ViewSize {
    int width;
    int height;
};

bool samePicture(const fs::path& a, const fs::path& b) {
    const RgbImage x = readPicture(a);
    const RgbImage y = readPicture(b);
    return x.width == y.width && x.height == y.height && x.pixels == y.pixels;
}

}  // namespace

TEST(OffscreenViewsE2E, EachOffScreenPictureOnceNamedBesideAnUnchangedFrame) {
    if (!showDataBuilt()) GTEST_SKIP() << "the show's frames need the generated data (HALVEX_ASSETS=ON)";
    TempDir scratch;
    const fs::path data(HALVEX_TEST_DATA_DIR);
    // 36 s lies in the dip around 35 s: the main scene is too dark for its glow (b <= 0.05)
    // and the second scene shows. 130 s is after 124 s, where the main glow gets its
    // 256-pixel square, and in the fade-in after the dip at 124 s, so the second scene still
    // shows.
    const std::vector<fs::path> plain = captureMoments(data, scratch.path() / "plain", "5", "36,130");
    captureMoments(data, scratch.path() / "views", "5", "36,130", {"--views"});
    ASSERT_EQ(plain.size(), 2u);

    const std::map<std::string, ViewSize> sizes = {
        {"main-scene", {800, 600}}, {"main-glow-256", {256, 256}}, {"main-glow", {128, 128}},
        {"second-scene", {512, 512}}, {"second-scene-glow", {128, 128}}, {"fluid", {64, 64}},
    };
    const std::vector<std::vector<std::string>> expected = {
        {"fluid", "main-scene", "second-scene", "second-scene-glow"},
        {"fluid", "main-glow", "main-glow-256", "main-scene", "second-scene", "second-scene-glow"},
    };
    for (size_t m = 0; m < plain.size(); ++m) {
        const std::string frame = plain[m].stem().string();
        const fs::path views = scratch.path() / "views";
        EXPECT_TRUE(samePicture(plain[m], views / plain[m].filename()))
            << plain[m].filename() << " differs from the frame of a capture without --views";
        std::vector<std::string> written;
        for (const fs::path& png : pngsIn(views)) {
            const std::string stem = png.stem().string();
            if (stem.rfind(frame + "-", 0) != 0) continue;
            const std::string name = stem.substr(frame.size() + 1);
            written.push_back(name);
            const RgbImage picture = readPicture(png);
            ASSERT_TRUE(sizes.count(name)) << "an unknown picture " << png.filename();
            EXPECT_EQ(picture.width, sizes.at(name).width) << png.filename();
            EXPECT_EQ(picture.height, sizes.at(name).height) << png.filename();
            EXPECT_TRUE(std::any_of(picture.pixels.begin(), picture.pixels.end(), [](uint8_t v) { return v > 16; }))
                << png.filename() << " is black";
        }
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, expected[m]) << "the off-screen pictures of frame " << frame;
    }
}

TEST(OffscreenViewsE2E, WantsAFolderCapture) {
    TempDir scratch;
    const std::vector<std::vector<std::string>> cases = {
        {"--capture", (scratch.path() / "show.mp4").string(), "--at", "10", "--views"},
        {"--views"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        ProgramSetup setup;
        setup.arguments = {"--no-dialogs", "--data", HALVEX_TEST_DATA_DIR};
        setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
        const ProgramRun r = runHalvex(setup);
        EXPECT_EQ(r.status, 2) << arguments.front();
        EXPECT_NE(r.err.find("--views"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(scratch.path() / "show.mp4"));
    }
}
