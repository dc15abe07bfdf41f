#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/error_lines.h"

extern char** environ;

namespace {

constexpr size_t kErrorTailBytes = 8192;
// How often a write waiting for room in the pipe asks whether to give up.
constexpr int kAbandonCheckMilliseconds = 100;

std::string systemError(const std::string& what, int code) { return what + " (" + std::strerror(code) + ")"; }

}  // namespace

std::string findOnPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // Built by appending: GCC 12's -Wrestrict misreads folder + "/" + name after an
        // assignment of "." at -O3 and warns about an overlap that cannot happen.
        std::string candidate = folder.empty() ? std::string(".") : folder;
        candidate += '/';
        candidate += name;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

ChildProcess::~ChildProcess() {
    closeInput();
    if (pid_ > 0) {
        terminate();
        wait();
    }
    if (errorReader_.joinable()) errorReader_.join();
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments, bool withInput,
                         std::string& error) {
    int inputPipe[2] = {-1, -1};
    int errorPipe[2] = {-1, -1};
    if ((withInput && pipe2(inputPipe, O_CLOEXEC) != 0) || pipe2(errorPipe, O_CLOEXEC) != 0) {
        error = systemError("cannot make a pipe", errno);
        for (int fd : {inputPipe[0], inputPipe[1], errorPipe[0], errorPipe[1]})
            if (fd >= 0) close(fd);
        return false;
    }
    // A larger pipe lets a whole row band through per system call; the kernel may refuse.
    if (withInput) fcntl(inputPipe[1], F_SETPIPE_SZ, 1 << 20);
    // Our end does not block, so that a write waiting for room can give up on request from
    // any thread (see writeInput); the program's end stays as programs expect it.
    if (withInput) fcntl(inputPipe[1], F_SETFL, fcntl(inputPipe[1], F_GETFL) | O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withInput)
        posix_spawn_file_actions_adddup2(&actions, inputPipe[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);

    // Its own process group; default signal handling and an empty mask whatever ours are
    // (we ignore SIGPIPE and catch SIGINT/SIGTERM, and ignored signals would be inherited).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noMask);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> argvStrings;
    argvStrings.push_back(program);
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int failure = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (withInput) close(inputPipe[0]);
    close(errorPipe[1]);
    if (failure != 0) {
        if (withInput) close(inputPipe[1]);
        close(errorPipe[0]);
        error = systemError("cannot start " + program, failure);
        return false;
    }
    pid_ = pid;
    input_ = withInput ? inputPipe[1] : -1;
    status_ = -1;
    errorTail_.clear();
    errorReader_ = std::thread(&ChildProcess::readErrors, this, errorPipe[0]);
    return true;
}

void ChildProcess::readErrors(int fd) {
    // Interrupts are for the thread that writes to and waits for the program.
    sigset_t interrupts;
    sigemptyset(&interrupts);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, sig);
    pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(errorMutex_);
        errorTail_.append(buffer, static_cast<size_t>(n));
        if (errorTail_.size() > 2 * kErrorTailBytes) errorTail_.erase(0, errorTail_.size() - kErrorTailBytes);
    }
    close(fd);
}

bool ChildProcess::writeInput(const void* data, size_t size, std::string& error, bool (*abandon)()) {
    if (input_ < 0) {
        error = "the program's input is closed";
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(input_, bytes, size);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // The pipe is full: wait for room, looking at abandon now and then, since the
                // signal that asks for it may be taken by another thread than this one.
                pollfd room{input_, POLLOUT, 0};
                poll(&room, 1, kAbandonCheckMilliseconds);
                if (abandon && abandon()) {
                    error = "the write was abandoned";
                    return false;
                }
                continue;
            }
            if (errno == EINTR) {
                if (abandon && abandon()) {
                    error = "the write was abandoned";
                    return false;
                }
                continue;
            }
            error = errno == EPIPE ? std::string("it stopped reading its input") : systemError("cannot write to it", errno);
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void ChildProcess::closeInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

int ChildProcess::wait(bool (*abandon)()) {
    if (pid_ > 0) {
        int wstatus = 0;
        pid_t r;
        bool killed = false;
        for (;;) {
            r = waitpid(pid_, &wstatus, 0);
            if (r >= 0 || errno != EINTR) break;
            if (!killed && abandon && abandon()) {
                kill(pid_, SIGKILL);
                killed = true;
            }
        }
        status_ = r < 0 ? 127 : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        pid_ = -1;
        if (errorReader_.joinable()) errorReader_.join();
    }
    return status_;
}

void ChildProcess::terminate() {
    if (pid_ > 0) kill(pid_, SIGTERM);
}

std::string ChildProcess::lastErrorLines(size_t lines) const {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return lastLines(errorTail_, lines);
}
