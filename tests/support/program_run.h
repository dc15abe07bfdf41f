#pragma once
// Runs a program as a child process for end-to-end tests and collects how it ended: exit
// status, standard output and standard error. The child can get a working folder, changed
// environment variables, a file-size limit, and a signal sent once its standard error has
// shown a given text.

#include <csignal>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

struct ProgramSetup {
    std::vector<std::string> arguments;
    std::string workingFolder;              // empty: ours
    std::vector<std::string> environment;   // "NAME=value" set, or "NAME" removed
    long fileSizeLimit = -1;                // bytes, with SIGXFSZ ignored so writes fail with EFBIG
    std::string signalWhenErrorShows;       // empty: never
    int signal = SIGINT;
    int secondSignal = 0;                   // when not 0, sent right after the first
};

// This process's environment with the changes applied ("NAME=value" set, "NAME" removed).
std::vector<std::string> childEnvironment(const std::vector<std::string>& changes);

// program is a path; onPath finds one by name in PATH (the name itself when none).
ProgramRun runProgram(const std::string& program, const ProgramSetup& setup);
std::string onPath(const std::string& name);

// The built halvex3 with no display at all (no DISPLAY, WAYLAND_DISPLAY or SDL video driver)
// and SDL's dummy audio driver: the program has to find its own way to render headless.
ProgramRun runHalvex(ProgramSetup setup);
// The same for another copy of the program, such as an installed one.
ProgramRun runHalvexAt(const std::string& program, ProgramSetup setup);

// ffprobe's view of a media file: key=value lines of the entries asked for, e.g.
// "stream=codec_name,nb_read_frames" with count_frames.
std::string probeMedia(const std::string& file, const std::string& entries, const std::string& streams,
                       bool countFrames = false);

// The value of key in ffprobe's key=value output; empty when absent.
std::string probeValue(const std::string& probed, const std::string& key);
