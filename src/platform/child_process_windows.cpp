// The Windows form of ChildProcess (platform/child_process.h): CreateProcessW with anonymous
// pipes. The class keeps POSIX-shaped members, so here pid_ holds the process handle and
// input_ a C runtime descriptor wrapping the pipe's write end.
#include "platform/child_process.h"
#include "platform/error_lines.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/program_location.h"

namespace {

constexpr size_t kErrorTailBytes = 8192;
constexpr DWORD kPipeBytes = 1 << 20;
constexpr DWORD kWaitSliceMs = 100;

HANDLE processHandle(pid_t pid) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(pid)); }

// The first call only counts the UTF-16 units, the second fills them. Empty text returns early
// because the conversion treats a length of 0 as an error.
std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string systemError(const std::string& what, DWORD code) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (text) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        reason.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
        WideCharToMultiByte(CP_UTF8, 0, text, -1, reason.data(), n, nullptr, nullptr);
        LocalFree(text);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
            reason.pop_back();
    }
    return what + " (" + (reason.empty() ? "error " + std::to_string(code) : reason) + ")";
}

// One argument as the C runtime of the started program splits its command line back:
// quoted when it holds spaces, tabs or quotes, with backslashes doubled before a quote.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
    // An empty argument goes on to be quoted: unquoted it would vanish and shift the arguments
    // after it.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote. One backslash and then a quote gives 2
        // * 1 + 1 = 3 backslashes before the quote; the same backslash before a letter stays
        // single.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // A run at the end stands before the closing quote, so it is doubled; otherwise its last
    // backslash would escape that quote and the argument would run on into the next one.
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

bool isFile(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string findOnPath(const std::string& name) {
    std::filesystem::path program = std::filesystem::path(widen(name));
    if (!program.has_extension()) program += L".exe";
    if (name.find_first_of("/\\:") != std::string::npos) return isFile(program) ? program.string() : std::string();
    // Beside halvex3.exe first, as Windows itself looks there first, then the folders of PATH.
    const std::filesystem::path beside = platform::programFolder();
    if (!beside.empty() && isFile(beside / program)) return (beside / program).string();
    const wchar_t* path = _wgetenv(L"PATH");
    std::wstringstream folders(path ? path : L"");
    std::wstring folder;
    while (std::getline(folders, folder, L';')) {
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        // An empty entry, as from ;; in PATH, would turn the candidate into a path relative to the
        // current folder.
        if (folder.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (isFile(candidate)) return candidate.string();
    }
    return {};
}

// A program still running is killed here. terminate() leaves the process handle open, so wait()
// must follow to close it and to join the reader; destroying a joinable std::thread would end this
// process.
ChildProcess::~ChildProcess() {
    closeInput();
    if (pid_ > 0) {
        terminate();
        wait();
    }
    if (errorReader_.joinable()) errorReader_.join();
}

// After an earlier start, wait() must have run first: this overwrites pid_, and assigning to
// errorReader_ while it is still joinable ends this process.
bool ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments, bool withInput,
                         std::string& error) {
    // Only the ends the program gets are inheritable; ours stay private to this process.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inputRead = nullptr, inputWrite = nullptr, errorRead = nullptr, errorWrite = nullptr;
    auto closeAll = [&] {
        for (HANDLE h : {inputRead, inputWrite, errorRead, errorWrite})
            if (h) CloseHandle(h);
    };
    if ((withInput && !CreatePipe(&inputRead, &inputWrite, &inheritable, kPipeBytes)) ||
        !CreatePipe(&errorRead, &errorWrite, &inheritable, 0)) {
        error = systemError("cannot make a pipe", GetLastError());
        closeAll();
        return false;
    }
    // If the program inherited our write end as well, closeInput() would never give it an end of
    // input.
    if (withInput) SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errorRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr);

    // CreateProcessW may write into the command line it gets, hence a buffer of our own. Its first
    // word is the program, as argv[0].
    std::wstring commandLine;
    appendQuoted(commandLine, widen(program));
    for (const std::string& argument : arguments) {
        commandLine += L' ';
        appendQuoted(commandLine, widen(argument));
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = withInput ? inputRead : nul;
    startup.hStdOutput = nul;
    startup.hStdError = errorWrite;
    PROCESS_INFORMATION info{};
    // Its own process group: a Ctrl-C in the console reaches us, not it; we decide how it ends.
    const BOOL started = CreateProcessW(widen(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &info);
    // Taken before the CloseHandle calls, which may change the last error.
    const DWORD startError = GetLastError();
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (inputRead) CloseHandle(inputRead);
    // Our copy of the write end must go: while it is open, readErrors() sees no end of the pipe
    // and joining it would wait for good.
    CloseHandle(errorWrite);
    inputRead = errorWrite = nullptr;
    if (!started) {
        error = systemError("cannot start " + program, startError);
        closeAll();
        return false;
    }
    CloseHandle(info.hThread);
    pid_ = static_cast<pid_t>(reinterpret_cast<intptr_t>(info.hProcess));
    // The descriptor takes over the handle, so closing it in closeInput() closes the pipe end too.
    input_ = withInput ? _open_osfhandle(reinterpret_cast<intptr_t>(inputWrite), _O_WRONLY | _O_BINARY) : -1;
    status_ = -1;
    errorTail_.clear();
    errorReader_ = std::thread(&ChildProcess::readErrors, this,
                               _open_osfhandle(reinterpret_cast<intptr_t>(errorRead), _O_RDONLY | _O_BINARY));
    return true;
}

// Runs on errorReader_ and closes fd itself. It keeps emptying the pipe so that the program does
// not block on a full stderr; the loop ends when ReadFile fails because the last write end is
// closed.
void ChildProcess::readErrors(int fd) {
    HANDLE pipe = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    char buffer[4096];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
        std::lock_guard<std::mutex> lock(errorMutex_);
        errorTail_.append(buffer, n);
        // Cuts only past 16384 bytes and then down to 8192, so that not every read moves the text:
        // 16000 held plus 4096 read is 20096, of which the oldest 11904 go.
        if (errorTail_.size() > 2 * kErrorTailBytes) errorTail_.erase(0, errorTail_.size() - kErrorTailBytes);
    }
    _close(fd);
}

bool ChildProcess::writeInput(const void* data, size_t size, std::string& error, bool (*)()) {
    if (input_ < 0) {
        error = "the program's input is closed";
        return false;
    }
    // A write to a pipe cannot be interrupted here; the capture loop sees an interrupt
    // between frames, and wait() gives up on a program that does not end.
    HANDLE pipe = reinterpret_cast<HANDLE>(_get_osfhandle(input_));
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD n = 0;
        // WriteFile takes a 32-bit length, so larger data goes in pieces of at most 1 GiB;
        // uncapped, 4 GiB would be cast to 0 and the loop would make no progress.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
        if (!WriteFile(pipe, bytes, chunk, &n, nullptr)) {
            const DWORD code = GetLastError();
            error = code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA ? std::string("it stopped reading its input")
                                                                       : systemError("cannot write to it", code);
            return false;
        }
        bytes += n;
        size -= n;
    }
    return true;
}

void ChildProcess::closeInput() {
    if (input_ >= 0) _close(input_);
    input_ = -1;
}

// Does not close the input, so a program that reads until its input ends needs closeInput() first.
// abandon, if given, is asked about every 100 ms until it says true once. A second call returns
// the stored status.
int ChildProcess::wait(bool (*abandon)()) {
    if (pid_ > 0) {
        HANDLE process = processHandle(pid_);
        bool killed = false;
        while (WaitForSingleObject(process, kWaitSliceMs) == WAIT_TIMEOUT) {
            if (!killed && abandon && abandon()) {
                // 137, the status a POSIX shell reports for SIGKILL. The loop goes on waiting, as
                // the process may end only a little later.
                TerminateProcess(process, 128 + 9);
                killed = true;
            }
        }
        DWORD code = 127;
        GetExitCodeProcess(process, &code);
        status_ = static_cast<int>(code);
        CloseHandle(process);
        pid_ = -1;
        if (errorReader_.joinable()) errorReader_.join();
    }
    return status_;
}

// Ends the program with status 143, the shell's number for SIGTERM, but leaves pid_ set: wait()
// must still follow.
void ChildProcess::terminate() {
    if (pid_ > 0) TerminateProcess(processHandle(pid_), 128 + 15);
}

std::string ChildProcess::lastErrorLines(size_t lines) const {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return lastLines(errorTail_, lines);
}
