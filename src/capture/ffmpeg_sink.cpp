#include "capture/ffmpeg_sink.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "capture/capture_signals.h"
#include "platform/program_location.h"
#include "platform/unique_file.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kShownErrorLines = 12;

// A fresh, empty file named like .halvex3-XXXXXX.mp4 in folder; empty when none can be made.
std::string makeVideoFile(const fs::path& folder, std::string& error) {
    std::string reason;
    std::string name = platform::createUniqueFile(folder, ".halvex3-", ".mp4", reason);
    if (name.empty()) error = "cannot write in the folder " + folder.string() + " (" + reason + ")";
    return name;
}

}  // namespace

FfmpegSink::~FfmpegSink() {
    if (encoder_.running()) {
        encoder_.closeInput();
        encoder_.wait();
    }
    removeVideoFile();
}

bool FfmpegSink::open(int width, int height, std::string& error) {
    settings_.encoding.width = width;
    settings_.encoding.height = height;
    frameBytes_ = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;

    program_ = findOnPath("ffmpeg");
    if (program_.empty()) {
        error = platform::missingProgramAdvice("ffmpeg") + ", or capture PNG frames into a folder with --capture DIR" +
                (fs::path::preferred_separator == '\\' ? "\\" : "/");
        return false;
    }
    const fs::path output = fs::absolute(settings_.output).lexically_normal();
    const fs::path folder = output.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "cannot write " + output.string() + ": the folder " + folder.string() + " does not exist";
        return false;
    }
    if (fs::is_directory(output, ec)) {
        error = "cannot write " + output.string() + ": it is a folder";
        return false;
    }
    // Proves the folder writable now rather than after the show has been rendered.
    std::string probe = makeVideoFile(folder, error);
    if (probe.empty()) {
        error = "cannot write " + output.string() + ": " + error;
        return false;
    }
    fs::remove(probe, ec);
    if (!std::ifstream(settings_.musicFile, std::ios::binary)) {
        error = "cannot read the music track " + settings_.musicFile;
        return false;
    }
    settings_.output = output.string();
    return true;
}

bool FfmpegSink::startEncoder(std::string& error) {
    videoFile_ = makeVideoFile(fs::path(settings_.output).parent_path(), error);
    if (videoFile_.empty()) return false;
    if (!encoder_.start(program_, encodeArguments(settings_.encoding, videoFile_), true, error)) {
        removeVideoFile();
        return false;
    }
    return true;
}

bool FfmpegSink::write(const uint8_t* rgb, long, double showTime, std::string& error) {
    if (failed_) {
        error = "the video encoder has already failed";
        return false;
    }
    if (frames_ == 0) {
        if (!startEncoder(error)) {
            failed_ = true;
            return false;
        }
        firstShowTime_ = showTime;
    }
    std::string writeError;
    // A second Ctrl-C gives up on an encoder that no longer reads.
    if (!encoder_.writeInput(rgb, frameBytes_, writeError, interruptedTwice)) {
        failed_ = true;
        encoder_.closeInput();
        const int status = encoder_.wait(interruptedTwice);
        error = failure("encoding", encoder_, status);
        removeVideoFile();
        return false;
    }
    ++frames_;
    return true;
}

bool FfmpegSink::finish(std::string& error) {
    if (failed_) {
        error = "the video encoder has already failed";
        return false;
    }
    if (frames_ == 0) {
        error = "no frame fell in the captured stretch; " + settings_.output + " was not written";
        return false;
    }
    encoder_.closeInput();
    const int encoded = encoder_.wait(interruptedTwice);
    if (encoded != 0) {
        error = failure("encoding", encoder_, encoded);
        removeVideoFile();
        return false;
    }
    const double duration = static_cast<double>(frames_) * static_cast<double>(settings_.encoding.fpsDenominator) /
                            static_cast<double>(settings_.encoding.fpsNumerator);
    ChildProcess muxer;
    const std::vector<std::string> args = muxArguments(videoFile_, settings_.musicFile, firstShowTime_, duration,
                                                       settings_.container, settings_.output);
    if (!muxer.start(program_, args, false, error)) {
        removeVideoFile();
        return false;
    }
    const int muxed = muxer.wait(interruptedTwice);
    removeVideoFile();
    if (muxed != 0) {
        error = failure("adding the music", muxer, muxed);
        return false;
    }
    return true;
}

std::string FfmpegSink::failure(const char* step, ChildProcess& process, int status) const {
    std::string text = "ffmpeg failed while " + std::string(step) + " (exit status " + std::to_string(status) + ")";
    const std::string said = process.lastErrorLines(kShownErrorLines);
    if (!said.empty()) text += "; its last messages:\n" + said;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void FfmpegSink::removeVideoFile() {
    if (videoFile_.empty()) return;
    std::error_code ec;
    fs::remove(videoFile_, ec);
    videoFile_.clear();
}
