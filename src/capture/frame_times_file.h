#pragma once
// The --frame-times CSV: written under a temporary name beside its target, every write
// checked, and put in place only when complete, so a full disk is reported rather than
// leaving an empty or cut file that looks like a result.

#include <cstdio>
#include <string>

class FrameTimesFile {
public:
    FrameTimesFile() = default;
    ~FrameTimesFile();
    FrameTimesFile(const FrameTimesFile&) = delete;
    FrameTimesFile& operator=(const FrameTimesFile&) = delete;

    // Starts the file with its header. False with the reason.
    bool open(const std::string& target, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    // One line per kept frame. False with the reason once a write has failed.
    bool add(long frame, double showTime, double renderMs, double outputMs, double renderCpuMs, std::string& error);
    // Flushes, closes and renames the file over its target. False with the reason.
    bool finish(bool overwrite, std::string& error);

private:
    bool failed(std::string& error);

    std::string target_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
};
