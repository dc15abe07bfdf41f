#pragma once
// The command line of halvex3. No option plays the show in desktop full screen with music.

#include <string>

#include "common/capture_options.h"
#include "platform/gl_profile.h"

struct ShowOptions {
    bool windowed = false;
    std::string dataDir;  // empty: looked for beside the program, then in ../share/halvex3
    bool noSound = false;
    bool noDialogs = false;
    bool capture = false;
    // Live play starts at this show time, picture and music in step (0: from the start).
    double startTime = 0.0;
    // The window's render scale: 0 for the default (the window's own size on a hardware
    // renderer, the design size on a software one), kNativeRenderScale for the window's size.
    double renderScale = 0.0;
    // How the show is drawn: fixed-function OpenGL 1.x (fixed, the default), or shaders on an
    // OpenGL 3.3 core (core) or OpenGL ES 3.0 (es) context.
    platform::GlProfile glProfile = platform::GlProfile::Compatibility;
    CaptureOptions captureOptions;
};

inline constexpr double kNativeRenderScale = -1.0;
inline constexpr double kMinRenderScale = 0.4;  // a 320x240 picture
inline constexpr double kMaxRenderScale = 16.0;
inline constexpr int kMaxFrameWidth = 7680;
inline constexpr int kMaxFrameHeight = 4320;
inline constexpr int kMaxSupersample = 4;
inline constexpr long kMaxSeekWarmUp = 10000;

enum class CommandAction { Run, Help, Version, Error };

struct CommandLine {
    CommandAction action = CommandAction::Run;
    ShowOptions options;
    std::string error;  // for Error: what was wrong
};

CommandLine parseCommandLine(int argc, const char* const* argv);

const char* usageText();
