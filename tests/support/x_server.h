#pragma once
// A real X server for end-to-end tests: Xvfb on a display number it picks itself, with or
// without a window manager (openbox), the X tools the tests drive it with (xdotool, xwd),
// and a program running on it in the background. Everything started here is stopped when
// its object goes away.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/rgb_image.h"

// True when Xvfb, xdotool, xwd and xprop are installed (openbox too when a window manager
// is wanted); otherwise names what is missing.
bool xToolsInstalled(bool withWindowManager, std::string& missing);

class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb with one screen of the given size (24-bit colour) and, when asked, openbox,
    // waiting until it manages the screen and its key bindings work. False with the reason.
    bool start(int width, int height, bool withWindowManager, std::string& error);

    const std::string& display() const { return display_; }  // ":N"
    // "DISPLAY=:N", for a ProgramSetup's environment.
    std::string displayVariable() const { return "DISPLAY=" + display_; }

    // Runs an X tool (xdotool, xwd, xprop, ...) on this display and waits for it.
    ProgramRun tool(const std::string& name, const std::vector<std::string>& arguments) const;

    // The whole screen as it is now (xwd of the root window). False with the reason.
    bool screenshot(RgbImage& image, std::string& error) const;

private:
    // Makes the server's keyboard switch to the XTEST one before any test key, and waits until
    // the window manager has grabbed its key bindings again. False with the reason.
    bool settleKeyboard(bool withWindowManager, std::string& error) const;

    std::string display_;
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
};

// A program started in the background with its stdout and stderr going to files.
class BackgroundProgram {
public:
    BackgroundProgram(const std::string& program, const ProgramSetup& setup, const std::string& logFolder);
    ~BackgroundProgram();  // kills the program if it still runs
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit status (128 + signal when killed), or -1 if it still runs after `seconds`.
    int waitFor(double seconds);
    std::string errorOutput() const;  // what it wrote to stderr so far

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string errPath_;
};

// Decodes an X window dump (ZPixmap, 24 or 32 bits per pixel, either byte order). False with
// the reason.
bool decodeXwd(const std::string& bytes, RgbImage& image, std::string& error);
