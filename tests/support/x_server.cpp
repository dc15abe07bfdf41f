#include "support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool installed(const std::string& name) { return onPath(name) != name; }

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// fork + exec with the environment changed; stdin from /dev/null, stdout and stderr to the
// given files (or /dev/null), and the write end of a pipe kept open as descriptor 3 when given.
pid_t startChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& outPath, const std::string& errPath,
                 int keepAsFd3 = -1) {
    std::vector<std::string> argvStrings = {program};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envStrings = childEnvironment(environment);
    std::vector<char*> argv = pointers(argvStrings);
    std::vector<char*> envp = pointers(envStrings);
    const std::string out = outPath.empty() ? "/dev/null" : outPath;
    const std::string err = errPath.empty() ? "/dev/null" : errPath;
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Only async-signal-safe calls between fork and exec.
    if (keepAsFd3 >= 0) {
        if (keepAsFd3 != 3) {
            dup2(keepAsFd3, 3);
        } else {
            fcntl(3, F_SETFD, 0);
        }
    }
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    setpgid(0, 0);  // its own group, so that stopping it reaches what it starts
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
}

// Ends a child and its group: SIGTERM, then SIGKILL if it has not ended after a while.
void stopChild(pid_t& pid) {
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid = -1;
}

uint32_t bigEndian32(const std::string& bytes, size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

int shiftOf(uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

bool xToolsInstalled(bool withWindowManager, std::string& missing) {
    missing.clear();
    std::vector<std::string> tools = {"Xvfb", "xdotool", "xwd", "xprop"};
    if (withWindowManager) tools.push_back("openbox");
    for (const std::string& tool : tools)
        if (!installed(tool)) missing += (missing.empty() ? "" : ", ") + tool;
    return missing.empty();
}

XServer::~XServer() {
    stopChild(windowManager_);
    stopChild(server_);
}

bool XServer::start(int width, int height, bool withWindowManager, std::string& error) {
    int numberPipe[2];
    if (pipe2(numberPipe, O_CLOEXEC) != 0) {
        error = "cannot make a pipe";
        return false;
    }
    // -displayfd: Xvfb takes the first free display number and writes it to us when ready,
    // so tests running at the same time never collide.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: otherwise the server resets when its last client leaves (an X tool that has
    // done its job, before the show connects) and turns away a client connecting meanwhile.
    server_ = startChild(onPath("Xvfb"), {"-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                         {}, "", "", numberPipe[1]);
    close(numberPipe[1]);
    std::string number;
    pollfd fd = {numberPipe[0], POLLIN, 0};
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        if (poll(&fd, 1, 200) <= 0) continue;
        char buffer[32];
        const ssize_t n = read(numberPipe[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(numberPipe[0]);
    if (number.find('\n') == std::string::npos) {
        error = "Xvfb did not report a display number";
        return false;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    if (withWindowManager) {
        // The system's own configuration, not the user's: a developer's ~/.config/openbox/rc.xml
        // may bind Alt+F4 to something else or start programs the tests do not expect.
        std::vector<std::string> arguments{"--sm-disable"};
        const char* systemConfiguration = "/etc/xdg/openbox/rc.xml";
        if (access(systemConfiguration, R_OK) == 0) arguments.insert(arguments.end(), {"--config-file", systemConfiguration});
        windowManager_ = startChild(onPath("openbox"), arguments, {displayVariable()}, "", "");
        // Managing: the window manager has announced itself on the root window.
        bool managing = false;
        const Clock::time_point wmDeadline = Clock::now() + std::chrono::seconds(60);
        while (!managing && Clock::now() < wmDeadline) {
            managing = tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") != std::string::npos;
            if (!managing) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!managing) {
            error = "openbox did not start managing the screen";
            return false;
        }
    }
    return settleKeyboard(withWindowManager, error);
}

// The first key a test sends through XTEST makes the server switch its keyboard to the XTEST
// one. openbox answers that by grabbing all its key bindings again, one at a time, which
// takes a while; a binding pressed meanwhile (Alt+F4 to close a window) goes to the focused
// window as plain keys instead. So a key nobody binds (Shift) is tapped before any test key,
// and openbox is then asked to change the number of desktops and back: it handles what it
// receives in order, so once it has done that, its bindings are in place again. Without a
// window manager the tap still spares the show a keyboard change under way.
bool XServer::settleKeyboard(bool withWindowManager, std::string& error) const {
    if (tool("xdotool", {"key", "shift"}).status != 0) {
        error = "xdotool cannot send keys to the server";
        return false;
    }
    if (!withWindowManager) return true;
    auto desktops = [&] { return std::atoi(tool("xdotool", {"get_num_desktops"}).out.c_str()); };
    // Waits until openbox has published the given number of desktops (0: any number).
    auto waitForDesktops = [&](int count) {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            const int now = desktops();
            if (count == 0 ? now > 0 : now == count) return now;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    };
    auto setDesktops = [&](int count) {
        tool("xdotool", {"set_num_desktops", std::to_string(count)});
        return waitForDesktops(count) == count;
    };
    // openbox announces itself before it publishes its desktops.
    const int count = waitForDesktops(0);
    if (count < 1 || !setDesktops(count + 1) || !setDesktops(count)) {
        error = "openbox did not answer a change of the number of desktops";
        return false;
    }
    return true;
}

ProgramRun XServer::tool(const std::string& name, const std::vector<std::string>& arguments) const {
    ProgramSetup setup;
    setup.arguments = arguments;
    setup.environment = {displayVariable()};
    return runProgram(onPath(name), setup);
}

bool XServer::screenshot(RgbImage& image, std::string& error) const {
    const ProgramRun dump = tool("xwd", {"-root", "-silent"});
    if (dump.status != 0) {
        error = "xwd failed: " + dump.err;
        return false;
    }
    return decodeXwd(dump.out, image, error);
}

bool decodeXwd(const std::string& bytes, RgbImage& image, std::string& error) {
    if (bytes.size() < 100) {
        error = "window dump too short";
        return false;
    }
    const uint32_t headerSize = bigEndian32(bytes, 0);
    const uint32_t version = bigEndian32(bytes, 4);
    const uint32_t format = bigEndian32(bytes, 8);
    const uint32_t width = bigEndian32(bytes, 16);
    const uint32_t height = bigEndian32(bytes, 20);
    const uint32_t byteOrder = bigEndian32(bytes, 28);
    const uint32_t bitsPerPixel = bigEndian32(bytes, 44);
    const uint32_t bytesPerLine = bigEndian32(bytes, 48);
    const uint32_t masks[3] = {bigEndian32(bytes, 56), bigEndian32(bytes, 60), bigEndian32(bytes, 64)};
    const uint32_t colours = bigEndian32(bytes, 76);
    if (version != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 ||
        width > 16384 || height > 16384) {
        error = "unsupported window dump (version " + std::to_string(version) + ", format " + std::to_string(format) +
                ", " + std::to_string(bitsPerPixel) + " bits per pixel)";
        return false;
    }
    const size_t start = static_cast<size_t>(headerSize) + static_cast<size_t>(colours) * 12;
    if (bytes.size() < start + static_cast<size_t>(bytesPerLine) * height) {
        error = "window dump shorter than its picture";
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.assign(static_cast<size_t>(width) * height * 3, 0);
    const size_t pixelBytes = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = start + static_cast<size_t>(y) * bytesPerLine + x * pixelBytes;
            uint32_t pixel = 0;
            for (size_t b = 0; b < pixelBytes; ++b) {
                const uint32_t byte = static_cast<unsigned char>(bytes[at + b]);
                pixel |= byteOrder == 0 ? byte << (8 * b) : byte << (8 * (pixelBytes - 1 - b));
            }
            for (int c = 0; c < 3; ++c)
                image.pixels[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    static_cast<uint8_t>((pixel & masks[c]) >> shiftOf(masks[c]));
        }
    }
    return true;
}

BackgroundProgram::BackgroundProgram(const std::string& program, const ProgramSetup& setup,
                                     const std::string& logFolder)
    : errPath_(logFolder + "/stderr.txt") {
    pid_ = startChild(program, setup.arguments, setup.environment, logFolder + "/stdout.txt", errPath_);
}

BackgroundProgram::~BackgroundProgram() {
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

int BackgroundProgram::waitFor(double seconds) {
    if (pid_ <= 0 || status_ >= 0) return status_;
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(seconds));
    for (;;) {
        int wstatus = 0;
        const pid_t r = waitpid(pid_, &wstatus, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
            return status_;
        }
        if (Clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string BackgroundProgram::errorOutput() const {
    std::ifstream in(errPath_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
