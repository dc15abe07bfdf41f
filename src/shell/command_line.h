#pragma once
// The command line of halvex3. No option plays the show in desktop full screen with music.

#include <string>

#include "capture/capture_options.h"

struct ShowOptions {
    bool windowed = false;
    std::string dataDir;  // empty: the data folder beside the program, else the current folder
    bool noSound = false;
    bool noDialogs = false;
    bool capture = false;
    CaptureOptions captureOptions;
};

enum class CommandAction { Run, Help, Version, Error };

struct CommandLine {
    CommandAction action = CommandAction::Run;
    ShowOptions options;
    std::string error;  // for Error: what was wrong
};

CommandLine parseCommandLine(int argc, const char* const* argv);

const char* usageText();
