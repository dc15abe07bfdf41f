/*
 * Starts a child process with its output sent into two pipes, collects both until they close, and
 * then reaps the child. The halvex3 and ffprobe helpers only prepare arguments and environment
 * before they go through runProgram. The argument and environment strings are built before the
 * fork, so the child has nothing to allocate. There is no time limit: a call lasts as long as
 * something holds the child's output open.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

extern char** environ;

std::vector<std::string> childEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    for (const std::string& change : changes) {
        const size_t eq = change.find('=');
        // A change without '=' gives npos, and substr then takes the whole text, so both forms end
        // up as "NAME=". The '=' keeps a change to PATH from also removing PATHEXT=...
        const std::string name = change.substr(0, eq) + "=";
        // Removing the old entry first leaves one entry for the name, so a later change to the
        // same name wins.
        std::erase_if(env, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
        if (eq != std::string::npos) env.push_back(change);
    }
    return env;
}

namespace {

// The pointers lead into the strings' own buffers, so the vector passed in must stay alive and
// unchanged until execve. The closing null marks the end of the array.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

std::string onPath(const std::string& name) {
    std::stringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
    // runProgram does not search PATH, so a bare name is looked up as a path relative to the
    // child's working folder.
    return name;
}

ProgramRun runProgram(const std::string& program, const ProgramSetup& setup) {
    ProgramRun result;
    std::vector<std::string> argvStrings = {program};
    argvStrings.insert(argvStrings.end(), setup.arguments.begin(), setup.arguments.end());
    std::vector<std::string> envStrings = childEnvironment(setup.environment);
    std::vector<char*> argv = pointers(argvStrings);
    std::vector<char*> envp = pointers(envStrings);
    int outPipe[2], errPipe[2];
    // O_CLOEXEC closes the pipe's original descriptors at exec. The copies dup2 makes on 1 and 2
    // do not carry the flag and stay open in the program.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        result.err = "cannot make pipes";
        return result;
    }
    // Only async-signal-safe calls between fork and exec.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        const int nullFd = open("/dev/null", O_RDONLY);
        if (nullFd >= 0) dup2(nullFd, 0);
        // Status 126 tells a failed change of folder from 127, a failed exec. A relative program
        // path is resolved from the new folder.
        if (!setup.workingFolder.empty() && chdir(setup.workingFolder.c_str()) != 0) _exit(126);
        if (setup.fileSizeLimit >= 0) {
            // An ignored signal stays ignored across exec; otherwise the first write past the
            // limit would kill the program.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit = {static_cast<rlim_t>(setup.fileSizeLimit), static_cast<rlim_t>(setup.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end, its reads would never see the end of the output and the
    // loop below would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        result.err = "cannot start " + program;
        return result;
    }
    bool signalled = false;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int openPipes = 2;
    // Both pipes are drained together, since a child blocked on one full pipe could not go on
    // while only the other was being read.
    while (openPipes > 0) {
        if (poll(fds, 2, -1) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, so a closed pipe no longer wakes the loop.
                fds[i].fd = -1;
                --openPipes;
                continue;
            }
            (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
        }
        // The search covers all error output so far, so a text split over two reads is still
        // found. The flag keeps the signals from being sent again on later output.
        if (!signalled && !setup.signalWhenErrorShows.empty() &&
            result.err.find(setup.signalWhenErrorShows) != std::string::npos) {
            kill(pid, setup.signal);
            if (setup.secondSignal != 0) kill(pid, setup.secondSignal);
            signalled = true;
        }
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
    }
    // Death by SIGTERM (15) gives 143, following the shell's convention.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

ProgramRun runHalvex(ProgramSetup setup) {
    return runHalvexAt(std::string(HALVEX_TEST_BINARY_DIR) + "/halvex3", std::move(setup));
}

ProgramRun runHalvexAt(const std::string& program, ProgramSetup setup) {
    // These come after the caller's own changes and so override them: a bare name removes the
    // variable, even one the caller has set.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) setup.environment.push_back(name);
    setup.environment.push_back("SDL_AUDIODRIVER=dummy");
    return runProgram(program, setup);
}

std::string probeMedia(const std::string& file, const std::string& entries, const std::string& streams,
                       bool countFrames) {
    ProgramSetup setup;
    setup.arguments = {"-v", "error"};
    if (countFrames) setup.arguments.push_back("-count_frames");
    if (!streams.empty()) setup.arguments.insert(setup.arguments.end(), {"-select_streams", streams});
    // The "file:" prefix keeps ffprobe from taking a colon in the path for a protocol name.
    setup.arguments.insert(setup.arguments.end(), {"-show_entries", entries, "-of", "default=noprint_wrappers=1",
                                                   "file:" + file});
    return runProgram(onPath("ffprobe"), setup).out;
}

std::string probeValue(const std::string& probed, const std::string& key) {
    std::istringstream lines(probed);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}
