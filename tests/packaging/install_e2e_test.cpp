// halvex3 as an installed program: `cmake --install` with DESTDIR into a temporary folder puts
// the files where a Linux program has them; the staged tree, moved elsewhere, runs and finds
// its data through ../share/halvex3 from its own folder, and renders a golden moment as the
// build tree does. A program without data says where it looked.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/golden_frames.h"
#include "support/install_layout.h"
#include "support/program_run.h"
#include "support/rgb_image.h"
#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#define SKIP_WITHOUT_SHOW_DATA()                                                                          \
    if (!showDataBuilt())                                                                                 \
    GTEST_SKIP() << "the install holds the generated data, icons and golden moment: they need "           \
                 << HALVEX_TEST_DATA_DIR << " (build with HALVEX_ASSETS=ON)"

// Stages the install under /usr and moves the prefix to <scratch>/moved, as a person copying
// an installed tree elsewhere would; returns the new prefix.
fs::path installAndMove(const TempDir& scratch) {
    const fs::path stage = scratch.path() / "stage";
    const std::string failure = stageInstall(stage, "/usr");
    EXPECT_EQ(failure, "");
    const fs::path moved = scratch.path() / "moved";
    fs::rename(stage / "usr", moved);
    fs::remove_all(stage);
    return moved;
}

TEST(InstallE2E, FilesGoWhereALinuxProgramHasThem) {
    SKIP_WITHOUT_SHOW_DATA();
    TempDir scratch;
    const fs::path prefix = installAndMove(scratch);
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(prefix))
        if (entry.is_regular_file()) found.push_back(entry.path().lexically_relative(prefix).string());
    std::vector<std::string> expected = expectedInstalledFiles();
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    const fs::perms mode = fs::status(prefix / "bin" / "halvex3").permissions();
    EXPECT_NE(mode & fs::perms::others_exec, fs::perms::none);
}

TEST(InstallE2E, TheInstalledProgramNamesNoBuildFolder) {
    SKIP_WITHOUT_SHOW_DATA();
    TempDir scratch;
    const fs::path prefix = installAndMove(scratch);
    // What `strings` would show: any byte sequence of the file, debug information included.
    const std::string program = fileBytes(prefix / "bin" / "halvex3");
    ASSERT_GT(program.size(), 100000u);
    for (const std::string& folder : {std::string(HALVEX_SOURCE_DIR), std::string(HALVEX_TEST_BINARY_DIR)})
        EXPECT_EQ(program.find(folder), std::string::npos) << folder << " is written into the installed program";
}

TEST(InstallE2E, AMovedInstallRunsAndRendersAGoldenMomentFromItsOwnData) {
    SKIP_WITHOUT_SHOW_DATA();
    TempDir scratch;
    const fs::path prefix = installAndMove(scratch);
    const std::string program = (prefix / "bin" / "halvex3").string();

    ProgramSetup version;
    version.arguments = {"--version"};
    const ProgramRun shown = runHalvexAt(program, version);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, std::string("halvex3 ") + HALVEX_VERSION + "\n");

    // The earliest golden moment is the quickest to reach (the show always runs from 0).
    const GoldenList list = readGoldenList(goldenFolder() / "frames.txt");
    ASSERT_FALSE(list.frames.empty());
    const GoldenFrame moment =
        *std::min_element(list.frames.begin(), list.frames.end(),
                          [](const GoldenFrame& a, const GoldenFrame& b) { return a.time < b.time; });
    const fs::path frames = scratch.path() / "frames";
    ProgramSetup capture;
    capture.arguments = {"--no-dialogs", "--capture", frames.string() + "/", "--fps", list.fps,
                         "--at", timesArgument({moment})};
    capture.workingFolder = scratch.path().string();  // no data here: it has to find its own
    const ProgramRun run = runHalvexAt(program, capture);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<fs::path> pngs;
    for (const auto& entry : fs::directory_iterator(frames)) pngs.push_back(entry.path());
    ASSERT_EQ(pngs.size(), 1u);
    RgbImage expected, actual;
    std::string error, description;
    ASSERT_TRUE(readPngImage((goldenFolder() / (moment.name + ".png")).string(), expected, error)) << error;
    ASSERT_TRUE(readPngImage(pngs[0].string(), actual, error)) << error;
    EXPECT_TRUE(matchesGolden(expected, actual, description)) << moment.name << ": " << description;
}

TEST(InstallE2E, WithoutDataTheProgramNamesTheFoldersItTried) {
    TempDir scratch;
    const fs::path bin = scratch.path() / "lonely" / "bin";
    fs::create_directories(bin);
    fs::copy_file(fs::path(HALVEX_TEST_BINARY_DIR) / "halvex3", bin / "halvex3");
    ProgramSetup setup;
    setup.arguments = {"--no-dialogs", "--capture", "/dev/null"};
    setup.workingFolder = scratch.path().string();
    const ProgramRun run = runHalvexAt((bin / "halvex3").string(), setup);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\n  " + (bin / "data").string() + "\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\n  " + (scratch.path() / "lonely" / "share" / "halvex3").string() + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("\n  " + scratch.path().string() + "\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--data DIR"), std::string::npos) << run.err;
}

TEST(InstallE2E, TheIconIsTheShowsLeafOnATransparentSquareInEverySize) {
    SKIP_WITHOUT_SHOW_DATA();
    TempDir scratch;
    const fs::path prefix = installAndMove(scratch);
    for (int size : kIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = prefix / "share" / "icons" / "hicolor" / name / "apps" / "halvex3.png";
        RgbaImage image;
        std::string error;
        ASSERT_TRUE(readPngRgbaImage(icon.string(), image, error)) << name << ": " << error;
        EXPECT_EQ(image.width, size);
        EXPECT_EQ(image.height, size);
        // The leaf (twice as high as wide) fills the middle columns; left and right of it, and
        // in the corners, the square is transparent. Its middle is opaque and green.
        const auto at = [&](int x, int y) { return &image.pixels[(static_cast<size_t>(y) * size + x) * 4]; };
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}, {0, size / 2}, {size - 1, size / 2}})
            EXPECT_EQ(at(x, y)[3], 0) << name << " at " << x << "," << y;
        const uint8_t* middle = at(size / 2, size / 2);
        EXPECT_EQ(middle[3], 255) << name;
        EXPECT_GT(middle[1], middle[0]) << name;
        EXPECT_GT(middle[1], middle[2]) << name;
    }
}

TEST(InstallE2E, DesktopFileValidateAcceptsTheMenuEntry) {
    const std::string validator = onPath("desktop-file-validate");
    if (validator == "desktop-file-validate") GTEST_SKIP() << "desktop-file-validate is missing (desktop-file-utils)";
    const fs::path entry = fs::path(HALVEX_SOURCE_DIR) / "packaging" / "linux" / "halvex3.desktop";
    ProgramSetup setup;
    setup.arguments = {entry.string()};
    const ProgramRun run = runProgram(validator, setup);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "");  // not even a hint
    const std::string text = fileBytes(entry);
    EXPECT_NE(text.find("\nExec=halvex3\n"), std::string::npos);
    EXPECT_NE(text.find("\nIcon=halvex3\n"), std::string::npos);
    EXPECT_NE(text.find("\nCategories=Game;"), std::string::npos);
}

}  // namespace
