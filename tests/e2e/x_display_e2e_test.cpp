// The show on a real X server (Xvfb), as a person meets it: a window, a key tap, full screen
// with and without a window manager, closing the window. Each test starts its own server on
// a free display number and stops it at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/program_run.h"
#include "support/rgb_image.h"
#include "support/show_data.h"
#include "support/temp_dir.h"
#include "support/x_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The show's window is found by the statistics line it writes into its title every frame.
struct ShowWindow {
    std::string id;          // empty: not found
    double showTime = -1.0;  // the last show time its title gave
    std::string windows;     // when not found in time: the screen's window tree
};

ShowWindow findShowWindow(const XServer& x) {
    ShowWindow window;
    const ProgramRun found = x.tool("xdotool", {"search", "--name", "Time:"});
    if (found.status != 0 || found.out.empty()) return window;
    window.id = found.out.substr(0, found.out.find('\n'));
    const std::string title = x.tool("xdotool", {"getwindowname", window.id}).out;
    const size_t at = title.find("Time:");
    if (at != std::string::npos) window.showTime = std::strtod(title.c_str() + at + 5, nullptr);
    return window;
}

// Waits until the show has run to the given show time (its frames are being presented), or
// the program has ended, or the time is up.
ShowWindow waitForShowTime(const XServer& x, BackgroundProgram& program, double showTime, double seconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(seconds));
    ShowWindow window;
    while (Clock::now() < deadline && program.waitFor(0) < 0) {
        window = findShowWindow(x);
        if (!window.id.empty() && window.showTime >= showTime) return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    // What the screen held, for the failure message.
    window.id.clear();
    window.windows = x.tool("xwininfo", {"-root", "-tree"}).out;
    return window;
}

ProgramSetup showOnDisplay(const XServer& x, const fs::path& data, std::vector<std::string> arguments) {
    ProgramSetup setup;
    setup.arguments = {"--no-sound", "--no-dialogs", "--data", data.string()};
    setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
    setup.environment = {x.displayVariable(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy"};
    return setup;
}

std::string halvexProgram() { return std::string(HALVEX_TEST_BINARY_DIR) + "/halvex3"; }

#define SKIP_WITHOUT_X_TOOLS(withWindowManager)                                              \
    do {                                                                                     \
        std::string missing;                                                                 \
        if (!xToolsInstalled(withWindowManager, missing))                                    \
            GTEST_SKIP() << "needs the X test tools (scripts/install-deps); missing: " << missing; \
    } while (false)

// A show on an X server of its own, started by the test on a free display.
class XDisplayE2E : public ::testing::Test {
protected:
    // Starts the server and the show (with --no-sound and the test's data) and waits until
    // the show's time has passed atLeast; a failure ends the test.
    void startShow(int screenWidth, int screenHeight, bool withWindowManager, std::vector<std::string> options,
                   double atLeast) {
        const fs::path data = showDataFolder(scratch_.path() / "data", true);
        std::string error;
        ASSERT_TRUE(x_.start(screenWidth, screenHeight, withWindowManager, error)) << error;
        show_ = std::make_unique<BackgroundProgram>(halvexProgram(), showOnDisplay(x_, data, std::move(options)),
                                                    scratch_.path().string());
        ASSERT_TRUE(show_->started());
        window_ = waitForShowTime(x_, *show_, atLeast, 120.0);
        ASSERT_FALSE(window_.id.empty()) << "the show did not get to " << atLeast << " s (last seen at "
                                         << window_.showTime << ")\n" << show_->errorOutput() << window_.windows;
    }

    // Full screen on a 16:9 screen: see the tests below.
    void expectWholePictureCentred(bool withWindowManager, const std::string& name);

    TempDir scratch_;
    XServer x_;
    std::unique_ptr<BackgroundProgram> show_;  // stopped before the server goes
    ShowWindow window_;
};

// Where the picture's lit pixels lie on the screen: the first and last column and row in
// which at least a twentieth of the pixels are brighter than black.
struct LitBox {
    int left = -1, right = -1, top = -1, bottom = -1;
    long litOutside = 0;  // lit pixels left or right of the expected picture
};

bool lit(const RgbImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
    return p[0] > 3 || p[1] > 3 || p[2] > 3;
}

LitBox litBox(const RgbImage& image, int pictureLeft, int pictureRight) {
    LitBox box;
    for (int x = 0; x < image.width; ++x) {
        int count = 0;
        for (int y = 0; y < image.height; ++y) count += lit(image, x, y);
        if (x < pictureLeft || x >= pictureRight) box.litOutside += count;
        if (count * 20 >= image.height) {
            if (box.left < 0) box.left = x;
            box.right = x;
        }
    }
    for (int y = 0; y < image.height; ++y) {
        int count = 0;
        for (int x = 0; x < image.width; ++x) count += lit(image, x, y);
        if (count * 20 >= image.width) {
            if (box.top < 0) box.top = y;
            box.bottom = y;
        }
    }
    return box;
}

// A failed look leaves the screenshot where a person can open it.
void keepScreenshot(const RgbImage& image, const std::string& name) {
    const fs::path folder = fs::path(HALVEX_TEST_BINARY_DIR) / "x-check";
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string error;
    writePngImage((folder / (name + ".png")).string(), image, error);
}

// Full screen on a 16:9 screen: the 4:3 picture fills the height, centred, with black borders
// left and right. The show's own letterbox bars stay black, so the lit part spans the whole
// picture width and, vertically, the band between the bars around the centre.
void XDisplayE2E::expectWholePictureCentred(bool withWindowManager, const std::string& name) {
    SKIP_WITHOUT_X_TOOLS(withWindowManager);
    constexpr int kWidth = 1280, kHeight = 720;
    // From about 8 s of show time the ground's dark blue fills the band between the bars.
    startShow(kWidth, kHeight, withWindowManager, {}, 9.0);
    if (HasFatalFailure()) return;
    RgbImage screen;
    std::string error;
    ASSERT_TRUE(x_.screenshot(screen, error)) << error;
    ASSERT_EQ(screen.width, kWidth);
    ASSERT_EQ(screen.height, kHeight);

    const int pictureWidth = kHeight * 4 / 3;  // 960
    const int pictureLeft = (kWidth - pictureWidth) / 2;  // 160
    const int pictureRight = pictureLeft + pictureWidth;
    const LitBox box = litBox(screen, pictureLeft, pictureRight);
    const std::string where = "lit columns " + std::to_string(box.left) + ".." + std::to_string(box.right) +
                              ", rows " + std::to_string(box.top) + ".." + std::to_string(box.bottom);
    EXPECT_EQ(box.litOutside, 0) << where;
    EXPECT_GE(box.left, pictureLeft) << where;
    EXPECT_LE(box.left, pictureLeft + 16) << where;
    EXPECT_LE(box.right, pictureRight - 1) << where;
    EXPECT_GE(box.right, pictureRight - 17) << where;
    // The band between the bars is about two thirds of the picture, a little below its centre.
    EXPECT_NEAR((box.top + box.bottom) / 2.0, kHeight / 2.0, kHeight * 0.04) << where;
    EXPECT_GE(box.bottom - box.top, kHeight * 55 / 100) << where;
    if (::testing::Test::HasFailure()) keepScreenshot(screen, name);
}

TEST_F(XDisplayE2E, FullScreenWithoutWindowManagerShowsTheWholePictureCentred) {
    expectWholePictureCentred(false, "fullscreen-no-wm");
}

TEST_F(XDisplayE2E, FullScreenWithWindowManagerShowsTheWholePictureCentred) {
    expectWholePictureCentred(true, "fullscreen-wm");
}

// A tap with no delay: xdotool sends the press and the release together, so both arrive
// between two frames.
TEST_F(XDisplayE2E, EscapeTapFadesOutAndExits) {
    SKIP_WITHOUT_X_TOOLS(false);
    startShow(1024, 768, false, {"--windowed"}, 1.0);
    if (HasFatalFailure()) return;
    x_.tool("xdotool", {"windowfocus", "--sync", window_.id});
    ASSERT_EQ(x_.tool("xdotool", {"key", "--delay", "0", "Escape"}).status, 0);
    // The fade lasts 1.25 s of show time; the show time follows the real time.
    EXPECT_EQ(show_->waitFor(10.0), 0) << show_->errorOutput();
}

// --start: the first frames shown are of that moment, and the clock then runs on from there
// with the music (here SDL's silent driver, whose position runs in real time): had the music
// stayed at its start, the clock's pull toward it would drag the show time back within a
// second.
TEST_F(XDisplayE2E, StartAtAMomentPlaysOnFromThereInStepWithTheMusic) {
    SKIP_WITHOUT_X_TOOLS(false);
    startShow(1024, 768, false, {"--windowed", "--start", "100"}, 100.0);
    if (HasFatalFailure()) return;
    const double first = window_.showTime;
    EXPECT_GE(first, 100.0);
    EXPECT_LT(first, 130.0) << "the show started at 100 s and cannot have played 30 s meanwhile";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const ShowWindow later = findShowWindow(x_);
    ASSERT_FALSE(later.id.empty());
    EXPECT_GT(later.showTime, first + 0.5) << "the show time was pulled back toward the music's start";
    x_.tool("xdotool", {"windowfocus", "--sync", window_.id});
    ASSERT_EQ(x_.tool("xdotool", {"key", "--delay", "0", "Escape"}).status, 0);
    EXPECT_EQ(show_->waitFor(10.0), 0) << show_->errorOutput();
}

// The study keys' reports on stderr ("halvex3: at 25.017 s, frame 1501 ... (paused)"): the
// last one's show time and frame (-1 when it names none), after waiting up to 30 s for the
// count of reports to reach `count`.
struct StudyReport {
    double time = -1.0;
    long frame = -1;
    bool paused = false;
};

StudyReport waitForStudyReport(BackgroundProgram& show, size_t count) {
    StudyReport report;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        const std::string err = show.errorOutput();
        std::vector<std::string> lines;
        for (size_t at = err.find("halvex3: at "); at != std::string::npos; at = err.find("halvex3: at ", at + 1))
            lines.push_back(err.substr(at, err.find('\n', at) - at));
        if (lines.size() >= count || Clock::now() >= deadline) {
            if (lines.size() < count) return report;
            const std::string& line = lines[count - 1];
            report.time = std::strtod(line.c_str() + 12, nullptr);
            const size_t frame = line.find("frame ");
            if (frame != std::string::npos) report.frame = std::strtol(line.c_str() + frame + 6, nullptr, 10);
            report.paused = line.find("(paused)") != std::string::npos;
            return report;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Space holds the picture and the show time; Right jumps 5 s (to the first frame of a
// 60-a-second run at or after it); Period steps one frame and Comma back to the same picture
// as before the step, drawn again from the start; Space plays on; Escape still ends the show.
TEST_F(XDisplayE2E, StudyKeysPauseJumpAndStepThroughFrames) {
    SKIP_WITHOUT_X_TOOLS(false);
    startShow(1024, 768, false, {"--windowed", "--start", "20"}, 20.0);
    if (HasFatalFailure()) return;
    x_.tool("xdotool", {"windowfocus", "--sync", window_.id});
    auto press = [&](const char* key) { return x_.tool("xdotool", {"key", "--delay", "0", key}).status; };
    auto screen = [&](RgbImage& image) {
        std::string error;
        EXPECT_TRUE(x_.screenshot(image, error)) << error;
    };

    ASSERT_EQ(press("space"), 0);
    const StudyReport paused = waitForStudyReport(*show_, 1);
    ASSERT_TRUE(paused.paused) << show_->errorOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RgbImage before, after;
    screen(before);
    const double titleBefore = findShowWindow(x_).showTime;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    screen(after);
    EXPECT_TRUE(before.pixels == after.pixels) << "the picture moved while paused";
    EXPECT_EQ(findShowWindow(x_).showTime, titleBefore) << "the show time moved while paused";

    ASSERT_EQ(press("Right"), 0);
    const StudyReport jumped = waitForStudyReport(*show_, 2);
    EXPECT_TRUE(jumped.paused);
    EXPECT_GE(jumped.time, paused.time + 5.0 - 1e-9) << show_->errorOutput();
    EXPECT_LE(jumped.time, paused.time + 5.0 + 1.0 / 60.0 + 1e-3) << show_->errorOutput();
    ASSERT_GE(jumped.frame, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RgbImage atJump, stepped, back;
    screen(atJump);

    ASSERT_EQ(press("period"), 0);
    const StudyReport forward = waitForStudyReport(*show_, 3);
    EXPECT_EQ(forward.frame, jumped.frame + 1);
    EXPECT_GT(forward.time, jumped.time);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screen(stepped);
    EXPECT_FALSE(stepped.pixels == atJump.pixels) << "one frame on, the picture did not change";

    ASSERT_EQ(press("comma"), 0);
    const StudyReport backward = waitForStudyReport(*show_, 4);
    EXPECT_EQ(backward.frame, jumped.frame);
    EXPECT_EQ(backward.time, jumped.time);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screen(back);
    EXPECT_TRUE(back.pixels == atJump.pixels) << "a frame back is not the frame the jump showed";

    ASSERT_EQ(press("space"), 0);
    const StudyReport resumed = waitForStudyReport(*show_, 5);
    EXPECT_FALSE(resumed.paused);
    const ShowWindow playing = waitForShowTime(x_, *show_, resumed.time + 0.5, 20.0);
    EXPECT_FALSE(playing.id.empty()) << "the show did not play on after Space";

    ASSERT_EQ(press("Escape"), 0);
    EXPECT_EQ(show_->waitFor(10.0), 0) << show_->errorOutput();
}

// The window's own area on the screen, from xdotool's geometry report.
bool windowArea(const XServer& x, const std::string& id, int& left, int& top, int& width, int& height) {
    const std::string g = x.tool("xdotool", {"getwindowgeometry", "--shell", id}).out;
    auto value = [&](const char* key) {
        const size_t at = g.find(std::string(key) + "=");
        return at == std::string::npos ? -1 : std::atoi(g.c_str() + at + std::strlen(key) + 1);
    };
    left = value("X");
    top = value("Y");
    width = value("WIDTH");
    height = value("HEIGHT");
    return left >= 0 && top >= 0 && width > 0 && height > 0;
}

RgbImage cropped(const RgbImage& image, int left, int top, int width, int height) {
    RgbImage part;
    part.width = width;
    part.height = height;
    for (int y = top; y < top + height; ++y)
        part.pixels.insert(part.pixels.end(), image.pixels.begin() + (static_cast<long>(y) * image.width + left) * 3,
                           image.pixels.begin() + (static_cast<long>(y) * image.width + left + width) * 3);
    return part;
}

// The window has no sizing border, but without a window manager to hold it to its size hints
// anything may resize it (as tiling window managers do): made wide and low, it shows the
// picture whole, centred at the window's height.
TEST_F(XDisplayE2E, ResizedWindowShowsTheWholePictureCentred) {
    SKIP_WITHOUT_X_TOOLS(false);
    startShow(1024, 768, false, {"--windowed"}, 1.0);
    if (HasFatalFailure()) return;
    XServer& x = x_;
    BackgroundProgram& show = *show_;
    const ShowWindow& window = window_;
    std::string error;
    constexpr int kWidth = 1000, kHeight = 400;
    x.tool("xdotool", {"windowmove", "--sync", window.id, "0", "0"});
    x.tool("xdotool", {"windowsize", "--sync", window.id, std::to_string(kWidth), std::to_string(kHeight)});
    // A few frames later, and late enough for the ground's blue to fill the band.
    const ShowWindow later = waitForShowTime(x, show, std::max(9.0, window.showTime + 2.0), 120.0);
    ASSERT_FALSE(later.id.empty()) << show.errorOutput() << later.windows;
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(windowArea(x, window.id, left, top, width, height));
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    RgbImage screen;
    ASSERT_TRUE(x.screenshot(screen, error)) << error;
    ASSERT_LE(left + width, screen.width);
    ASSERT_LE(top + height, screen.height);
    const RgbImage inside = cropped(screen, left, top, width, height);
    const int pictureWidth = kHeight * 4 / 3;  // 533
    const int pictureLeft = (kWidth - pictureWidth) / 2;
    const LitBox box = litBox(inside, pictureLeft, pictureLeft + pictureWidth);
    const std::string where = "lit columns " + std::to_string(box.left) + ".." + std::to_string(box.right);
    EXPECT_EQ(box.litOutside, 0) << where;
    EXPECT_NEAR(box.left, pictureLeft, 10) << where;
    EXPECT_NEAR(box.right, pictureLeft + pictureWidth - 1, 10) << where;
    if (::testing::Test::HasFailure()) keepScreenshot(inside, "resized-window");
}

// Alt+F4 is openbox's close: the window manager asks the window to close (WM_DELETE_WINDOW).
TEST_F(XDisplayE2E, ClosingTheWindowEndsTheShow) {
    SKIP_WITHOUT_X_TOOLS(true);
    startShow(1024, 768, true, {"--windowed"}, 1.0);
    if (HasFatalFailure()) return;
    x_.tool("xdotool", {"windowactivate", "--sync", window_.id});
    ASSERT_EQ(x_.tool("xdotool", {"key", "alt+F4"}).status, 0);
    EXPECT_EQ(show_->waitFor(10.0), 0) << show_->errorOutput();
}

}  // namespace
