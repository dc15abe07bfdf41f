// Live play where it cannot happen: no display, no sound device. The program has to say so
// in a line or two, name what to do instead, and end with status 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_run.h"
#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

long lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(LivePlayE2E, NoDisplayEndsAtOnceNamingCapture) {
    TempDir scratch;
    for (const char* mode : {"--windowed", "--no-sound"}) {
        ProgramSetup setup;
        setup.arguments = {mode, "--no-dialogs", "--data", (scratch.path() / "absent").string()};
        const ProgramRun r = runHalvex(setup);  // no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER
        EXPECT_EQ(r.status, 1) << mode << "\n" << r.err;
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--capture show.mp4"), std::string::npos) << r.err;
    }
}

// ALSA with a configuration that defines no device: it fails to open on any machine, and the
// library has its own error lines to print.
TEST(LivePlayE2E, NoSoundDeviceNamesNoSoundAndKeepsAlsaQuiet) {
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    const std::string emptyConfig = scratch.file("asound.conf");
    std::ofstream(emptyConfig) << "# no devices\n";
    ProgramSetup setup;
    setup.arguments = {"--windowed", "--no-dialogs", "--data", data.string()};
    setup.environment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=alsa",
                         "ALSA_CONFIG_PATH=" + emptyConfig};
    const ProgramRun r = runProgram(std::string(HALVEX_TEST_BINARY_DIR) + "/halvex3", setup);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Problem initializing FMod"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--no-sound"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
}

}  // namespace
