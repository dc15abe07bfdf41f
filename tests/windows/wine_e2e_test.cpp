// The Windows program (scripts/build-windows) run under Wine inside its own Xvfb display,
// where Wine's OpenGL is Mesa's software renderer. It must behave as the Linux program does:
// the same help text, frames that match the golden ones, the same failures, Escape ending the
// show. HALVEX_WINDOWS_PROGRAM names the packed folder holding halvex3.exe and data/
// (scripts/test sets it after building); without it these tests are skipped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"
#include "support/rgb_image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The golden frames' tolerance: at most 0.5 % of the pixels with a channel off by more than 32.
constexpr int kChannelTolerance = 32;
constexpr double kShareTolerance = 0.005;

// The Windows name of a Linux path under Wine's Z: drive, which maps the Linux root.
std::string windowsPath(const fs::path& path) {
    std::string text = "Z:" + fs::absolute(path).string();
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

class WindowsWineE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* program = std::getenv("HALVEX_WINDOWS_PROGRAM");
        if (!program || !*program) return;
        programFolder_ = fs::absolute(program);
        // The Wine prefix and the outputs live in the build folder, fresh for every run.
        std::string folder = (fs::path(HALVEX_TEST_BINARY_DIR) / "wine-XXXXXX").string();
        if (!mkdtemp(folder.data())) {
            setupError_ = "cannot make a folder in " HALVEX_TEST_BINARY_DIR;
            return;
        }
        scratch_ = std::make_unique<fs::path>(folder);
        if (!startXvfb()) {
            setupError_ = "cannot start Xvfb";
            return;
        }
        // A fresh Wine prefix; mscoree and mshtml off, so Wine does not offer to install
        // Mono and Gecko. The audio driver is left out: a machine without a sound card.
        const ProgramRun boot = runProgram(onPath("wine"), wineSetup({"wineboot", "--init"}));
        // The prefix is written by the wine server, which may still be at it when wineboot
        // returns: wait for it before the registry is changed.
        const ProgramRun settled = runProgram(onPath("wineserver"), wineSetup({"-w"}));
        const ProgramRun audio = runProgram(
            onPath("wine"),
            wineSetup({"reg", "add", "HKCU\\Software\\Wine\\Drivers", "/v", "Audio", "/d", "", "/f"}));
        if (boot.status != 0 || settled.status != 0 || audio.status != 0)
            setupError_ = "cannot prepare the Wine prefix: wineboot status " + std::to_string(boot.status) +
                          ", wineserver -w status " + std::to_string(settled.status) + ", reg add status " +
                          std::to_string(audio.status) + "\n" + boot.err + settled.err + audio.err;
    }

    static void TearDownTestSuite() {
        if (scratch_) runProgram(onPath("wineserver"), wineSetup({"-k"}));
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
            xvfb_ = -1;
        }
        if (scratch_) {
            std::error_code ec;
            fs::remove_all(*scratch_, ec);
            scratch_.reset();
        }
    }

    void SetUp() override {
        if (programFolder_.empty()) GTEST_SKIP() << "HALVEX_WINDOWS_PROGRAM is not set (scripts/test sets it)";
        ASSERT_TRUE(setupError_.empty()) << setupError_;
        ASSERT_TRUE(fs::exists(programFolder_ / "halvex3.exe")) << programFolder_;
    }

    // Xvfb on a display number it picks itself (-displayfd), so parallel runs never collide.
    static bool startXvfb() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                         "1024x768x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string xvfb = onPath("Xvfb");
        const int failed = posix_spawn(&xvfb_, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        if (failed) {
            close(pipeFds[0]);
            return false;
        }
        std::string number;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
        display_ = ":" + number;
        return !number.empty();
    }

    static ProgramSetup wineSetup(std::vector<std::string> arguments) {
        ProgramSetup setup;
        setup.arguments = std::move(arguments);
        setup.workingFolder = (*scratch_).string();
        setup.environment = {"WINEPREFIX=" + ((*scratch_) / "wineprefix").string(),
                             "WINEDEBUG=-all",
                             "WINEDLLOVERRIDES=mscoree,mshtml=",
                             "DISPLAY=" + display_,
                             "LC_ALL=C.UTF-8",
                             "WAYLAND_DISPLAY",
                             "SDL_VIDEODRIVER",
                             "SDL_AUDIODRIVER"};
        return setup;
    }

    static ProgramRun runWindowsProgram(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {(programFolder_ / "halvex3.exe").string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgram(onPath("wine"), wineSetup(all));
    }

    static ProgramRun runLinuxProgram(const std::vector<std::string>& arguments) {
        ProgramSetup setup;
        setup.arguments = arguments;
        return runProgram(std::string(HALVEX_TEST_BINARY_DIR) + "/halvex3", setup);
    }

    static fs::path programFolder_;
    static std::unique_ptr<fs::path> scratch_;
    static pid_t xvfb_;
    static std::string display_;
    static std::string setupError_;
};

fs::path WindowsWineE2E::programFolder_;
std::unique_ptr<fs::path> WindowsWineE2E::scratch_;
pid_t WindowsWineE2E::xvfb_ = -1;
std::string WindowsWineE2E::display_;
std::string WindowsWineE2E::setupError_;

TEST_F(WindowsWineE2E, HelpAndVersionMatchTheLinuxProgram) {
    for (const char* option : {"--help", "--version"}) {
        const ProgramRun windows = runWindowsProgram({option});
        const ProgramRun linux = runLinuxProgram({option});
        EXPECT_EQ(windows.status, 0) << option << ": " << windows.err;
        EXPECT_EQ(linux.status, 0) << option;
        EXPECT_FALSE(windows.out.empty()) << option;
        EXPECT_EQ(withoutCarriageReturns(windows.out), linux.out) << option;
    }
}

// Both moments in one capture into a folder whose name has a space and a non-ASCII letter,
// given as a Windows path with backslashes.
TEST_F(WindowsWineE2E, CapturedFramesMatchTheGoldenFrames) {
    const fs::path folder = (*scratch_) / "frames \xc3\xa9t\xc3\xa9";
    const ProgramRun run = runWindowsProgram({"--windowed", "--no-sound", "--no-dialogs", "--capture",
                                              windowsPath(folder) + "\\", "--fps", "5", "--at", "25,110"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<fs::path> frames;
    for (const auto& entry : fs::directory_iterator(folder)) frames.push_back(entry.path());
    std::sort(frames.begin(), frames.end());
    ASSERT_EQ(frames.size(), 2u);

    const fs::path golden = fs::path(HALVEX_SOURCE_DIR) / "tests" / "golden";
    const char* expectedNames[] = {"ground-text-strips.png", "chrome-letters.png"};
    for (size_t i = 0; i < frames.size(); ++i) {
        RgbImage expected, actual;
        std::string error;
        ASSERT_TRUE(readPngImage((golden / expectedNames[i]).string(), expected, error)) << error;
        ASSERT_TRUE(readPngImage(frames[i].string(), actual, error)) << error;
        const ImageDifference d = compareImages(expected, actual, kChannelTolerance);
        EXPECT_TRUE(d.sameSize) << frames[i];
        EXPECT_LE(d.shareOver, kShareTolerance)
            << frames[i] << " against " << expectedNames[i] << ": " << 100.0 * d.shareOver
            << " % of the pixels differ by more than " << kChannelTolerance << " (largest " << d.largest << ")";
    }
}

// The shader backend on Wine's OpenGL 3.3 core context (Mesa underneath): one golden moment.
TEST_F(WindowsWineE2E, CoreContextFrameMatchesTheGoldenFrame) {
    const fs::path folder = (*scratch_) / "core frames";
    const ProgramRun run = runWindowsProgram({"--windowed", "--no-sound", "--no-dialogs", "--gl", "core", "--capture",
                                              windowsPath(folder) + "\\", "--fps", "5", "--at", "25"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<fs::path> frames;
    for (const auto& entry : fs::directory_iterator(folder)) frames.push_back(entry.path());
    ASSERT_EQ(frames.size(), 1u);
    RgbImage expected, actual;
    std::string error;
    const fs::path golden = fs::path(HALVEX_SOURCE_DIR) / "tests" / "golden" / "ground-text-strips.png";
    ASSERT_TRUE(readPngImage(golden.string(), expected, error)) << error;
    ASSERT_TRUE(readPngImage(frames[0].string(), actual, error)) << error;
    const ImageDifference d = compareImages(expected, actual, kChannelTolerance);
    EXPECT_TRUE(d.sameSize) << frames[0];
    EXPECT_LE(d.shareOver, kShareTolerance) << 100.0 * d.shareOver << " % of the pixels differ by more than "
                                            << kChannelTolerance << " (largest " << d.largest << ")";
}

TEST_F(WindowsWineE2E, DataFolderWithoutTheMusicExitsOneNamingIt) {
    const fs::path data = (*scratch_) / "data without music";
    fs::copy(programFolder_ / "data", data, fs::copy_options::recursive);
    fs::remove_all(data / "music");
    const ProgramRun run = runWindowsProgram({"--windowed", "--no-sound", "--no-dialogs", "--data", windowsPath(data)});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("[Vantrel] Orrinade.ogg"), std::string::npos) << run.err;
}

TEST_F(WindowsWineE2E, NoAudioDeviceExitsOneSuggestingNoSound) {
    const ProgramRun run = runWindowsProgram({"--windowed", "--no-dialogs"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot start the sound device"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--no-sound"), std::string::npos) << run.err;
}

// No ffmpeg.exe beside the program or on Wine's PATH: the video capture says where it looked
// and offers the PNG folder instead.
TEST_F(WindowsWineE2E, VideoWithoutFfmpegSaysSoAndSuggestsAFolder) {
    const ProgramRun run = runWindowsProgram(
        {"--no-sound", "--no-dialogs", "--capture", windowsPath((*scratch_) / "show.mp4"), "--to", "1"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot find ffmpeg.exe"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--capture DIR\\"), std::string::npos) << run.err;
}

// Escape pressed once (down and up at once, as a person taps it) in the show's window.
TEST_F(WindowsWineE2E, EscapeFadesOutAndExitsZero) {
    ProgramSetup setup = wineSetup({(programFolder_ / "halvex3.exe").string(), "--windowed", "--no-sound", "--no-dialogs"});
    // The show itself runs in the background; xdotool finds its window and taps Escape.
    std::thread show;
    ProgramRun run;
    show = std::thread([&] { run = runProgram(onPath("wine"), setup); });

    ProgramSetup xdotool;
    xdotool.environment = {"DISPLAY=" + display_};
    std::string window;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (window.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(500ms);
        // The window's title shows the frame statistics while the show runs: find it by class.
        xdotool.arguments = {"search", "--onlyvisible", "--class", "halvex3.exe"};
        const ProgramRun found = runProgram(onPath("xdotool"), xdotool);
        window = found.out.substr(0, found.out.find('\n'));
    }
    const bool windowFound = !window.empty();
    auto pressed = std::chrono::steady_clock::now();
    if (windowFound) {
        // Let the show run a moment, as a viewer would, before pressing the key.
        std::this_thread::sleep_for(3s);
        xdotool.arguments = {"windowfocus", "--sync", window};
        runProgram(onPath("xdotool"), xdotool);
        xdotool.arguments = {"key", "--clearmodifiers", "Escape"};
        pressed = std::chrono::steady_clock::now();
        runProgram(onPath("xdotool"), xdotool);
    } else {
        runProgram(onPath("wineserver"), wineSetup({"-k"}));
    }
    show.join();
    const auto afterKey = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - pressed);
    ASSERT_TRUE(windowFound) << "no window of halvex3.exe appeared; " << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    // The show lasts minutes; a fade-out takes a few seconds even at a low frame rate.
    EXPECT_LT(afterKey.count(), 30) << "the show went on after Escape";
}

}  // namespace
