#pragma once
// A program started from an argument vector (never through a shell), with its standard
// input on a pipe we write to and its standard error kept: the last few kilobytes are held
// so a failure can show what the program said last. Its standard output is discarded.

#include <sys/types.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The full path of an executable file named `name` in the folders of PATH; empty when none.
std::string findOnPath(const std::string& name);

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program (a full path) with argv[0] = program and the given arguments, in its
    // own process group, so a Ctrl-C on the terminal reaches us and not it: we decide how
    // it ends. withInput: its standard input is a pipe (else /dev/null).
    bool start(const std::string& program, const std::vector<std::string>& arguments, bool withInput,
               std::string& error);

    // Writes all of data to the program's standard input. A signal does not cut a write
    // short unless `abandon` then says so; a write waiting for the program to read asks
    // `abandon` now and then too, so that it may run on a thread that is not the one the
    // signal interrupts. Returns false when the pipe broke (the program
    // has stopped reading) or the write was abandoned.
    bool writeInput(const void* data, size_t size, std::string& error, bool (*abandon)() = nullptr);
    // Closes the program's standard input: the end of its input.
    void closeInput();

    // Waits for the program to end; its exit status, or 128 + signal when it was killed.
    // When a signal interrupts the wait and `abandon` then says so, the program is killed.
    int wait(bool (*abandon)() = nullptr);
    // Asks the program to stop (SIGTERM) if it is still running.
    void terminate();
    bool running() const { return pid_ > 0; }

    // The last lines the program wrote to its standard error (at most `lines`).
    std::string lastErrorLines(size_t lines) const;

private:
    void readErrors(int fd);

    pid_t pid_ = -1;
    int input_ = -1;
    std::thread errorReader_;
    mutable std::mutex errorMutex_;
    std::string errorTail_;
    int status_ = -1;
};
