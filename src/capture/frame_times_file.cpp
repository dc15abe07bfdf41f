/*
 * Writes the CSV through one stdio stream into a temporary file. open() must succeed before add()
 * or finish(), which use file_ unchecked. temporary_ stays set until the commit succeeds, and this
 * tells the destructor whether a file is left to delete.
 */
#include "capture/frame_times_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/output_files.h"
#include "platform/text_encoding.h"

FrameTimesFile::~FrameTimesFile() {
    if (file_) std::fclose(file_);
    if (!temporary_.empty()) std::remove(temporary_.c_str());
}

bool FrameTimesFile::failed(std::string& error) {
    // A failure that left errno at 0 is reported as a general input/output error, not as success.
    error = "cannot write the frame times to " + target_ + " (" + std::strerror(errno ? errno : EIO) + ")";
    return false;
}

bool FrameTimesFile::open(const std::string& target, std::string& error) {
    target_ = target;
    std::string reason;
    temporary_ = makeTemporaryFile(platform::pathFromUtf8(target).parent_path(), ".csv", reason);
    if (temporary_.empty()) {
        error = "cannot write the frame times to " + target + ": " + reason;
        return false;
    }
    file_ = std::fopen(temporary_.c_str(), "w");
    if (!file_) return failed(error);
    errno = 0;
    if (std::fputs("frame,show_time,render_ms,output_ms,render_cpu_ms\n", file_) < 0) return failed(error);
    return true;
}

bool FrameTimesFile::add(long frame, double showTime, double renderMs, double outputMs, double renderCpuMs,
                         std::string& error) {
    // Cleared so that an old, unrelated error cannot be given as the reason.
    errno = 0;
    if (std::fprintf(file_, "%ld,%.6f,%.3f,%.3f,%.3f\n", frame, showTime, renderMs, outputMs, renderCpuMs) < 0 ||
        std::ferror(file_))
        return failed(error);
    return true;
}

bool FrameTimesFile::finish(bool overwrite, std::string& error) {
    errno = 0;
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    // Saved because fclose() may change errno, and the first failure is the one to report.
    const int flushErrno = errno;
    const bool closed = std::fclose(file_) == 0;
    // The stream is gone even when fclose() fails, so the destructor must not close it again.
    file_ = nullptr;
    if (!flushed || !closed) {
        if (!flushed) errno = flushErrno;
        return failed(error);
    }
    if (!commitTemporaryFile(temporary_, target_, overwrite, error)) return false;
    temporary_.clear();
    return true;
}
