/*
 * Runs two ffmpeg processes in turn around one temporary video file. open() only checks paths and
 * settles the frame size, the first write() starts the encoder, and finish() waits for it, runs
 * the muxer into a second temporary file and commits that one under the output's name. Both
 * temporaries live in the output's folder. Once failed_ is set, write() and finish() refuse to go
 * on, and the remove functions may be called on each way out because an empty name means there is
 * nothing to delete.
 */
#include "capture/ffmpeg_sink.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/capture_signals.h"
#include "platform/output_files.h"
#include "platform/program_location.h"

namespace fs = std::filesystem;

namespace {

// Used both for the search for write errors and for the message of a failed step, so a line that
// turns status 0 into a failure is also among those shown.
constexpr size_t kShownErrorLines = 12;

// ffmpeg (5.1) ends with status 0 even when the last writes of its output failed (a full
// disk while writing the index): it only says so on stderr. Those lines count as failure.
bool saidItCouldNotWrite(const ChildProcess& process) {
    const std::string said = process.lastErrorLines(kShownErrorLines);
    for (const char* sign : {"Error writing trailer", "Error closing file", "Error muxing"})
        if (said.find(sign) != std::string::npos) return true;
    return false;
}

}  // namespace

// Covers a sink dropped without finish(). The input is closed first because ffmpeg reads frames
// until end of file, so waiting with the pipe open could last forever. The files go after the
// process has ended.
FfmpegSink::~FfmpegSink() {
    if (encoder_.running()) {
        encoder_.closeInput();
        encoder_.wait();
    }
    removeVideoFile();
    removeMuxFile();
}

bool FfmpegSink::open(int width, int height, std::string& error) {
    settings_.encoding.width = width;
    settings_.encoding.height = height;
    // Three bytes per pixel without row padding: 800x600 gives 1,440,000 bytes, the amount write()
    // takes from rgb for each frame.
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
    std::string probe = makeTemporaryFile(folder, ".mp4", error);
    if (probe.empty()) {
        error = "cannot write " + output.string() + ": " + error;
        return false;
    }
    // Only the attempt mattered. The names really used are made later, in startEncoder() and
    // finish().
    fs::remove(probe, ec);
    sweepStaleTemporaries(folder);
    if (!std::ifstream(settings_.musicFile, std::ios::binary)) {
        error = "cannot read the music track " + settings_.musicFile;
        return false;
    }
    // Kept in absolute form from here on, so the later steps find the output's folder with
    // parent_path() and messages show the full name.
    settings_.output = output.string();
    return true;
}

bool FfmpegSink::startEncoder(std::string& error) {
    videoFile_ = makeTemporaryFile(fs::path(settings_.output).parent_path(), ".mp4", error);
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
    // Starting here and not in open() means a capture that keeps no frame never launches ffmpeg,
    // and the show time of this frame becomes the point where the music is cut in.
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
        // Set before the clean-up so that a later finish() does not try to mux a video that is
        // gone.
        failed_ = true;
        encoder_.closeInput();
        const int status = encoder_.wait(interruptedTwice);
        error = interruptedTwice() ? "interrupted again; " + settings_.output + " was left as it was"
                                   : failure("encoding", encoder_, status);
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
    int encoded = encoder_.wait(interruptedTwice);
    // Any negative value serves: it is nonzero, so the step fails below, and failure() leaves the
    // exit status out of its text.
    if (encoded == 0 && saidItCouldNotWrite(encoder_)) encoded = -1;
    if (encoded != 0) {
        error = interruptedTwice() ? "interrupted again while finishing the video; " + settings_.output +
                                         " was left as it was"
                                   : failure("encoding", encoder_, encoded);
        removeVideoFile();
        return false;
    }
    // The encoder may have ended well although a second interrupt came meanwhile. The capture
    // still stops here, before the music step is begun.
    if (interruptedTwice()) {
        error = "interrupted again while finishing the video; " + settings_.output + " was left as it was";
        removeVideoFile();
        return false;
    }
    // Frames divided by the rate: 90 frames at 30000/1001 last 90 * 1001 / 30000 = 3.003 seconds.
    // Counting frames, not subtracting show times, includes the time the last frame stays visible.
    const double duration = static_cast<double>(frames_) * static_cast<double>(settings_.encoding.fpsDenominator) /
                            static_cast<double>(settings_.encoding.fpsNumerator);
    muxFile_ = makeTemporaryFile(fs::path(settings_.output).parent_path(),
                                 settings_.container == VideoContainer::Mp4 ? ".mp4" : ".mkv", error);
    if (muxFile_.empty()) {
        removeVideoFile();
        return false;
    }
    ChildProcess muxer;
    const std::vector<std::string> args = muxArguments(videoFile_, settings_.musicFile, firstShowTime_, duration,
                                                       settings_.container, muxFile_);
    if (!muxer.start(program_, args, false, error)) {
        removeVideoFile();
        removeMuxFile();
        return false;
    }
    int muxed = muxer.wait(interruptedTwice);
    if (muxed == 0 && saidItCouldNotWrite(muxer)) muxed = -1;
    // The muxer has ended, so the intermediate is of no more use whether it succeeded or not.
    removeVideoFile();
    if (muxed != 0) {
        error = interruptedTwice()
                    ? "interrupted again while adding the music; " + settings_.output + " was left as it was"
                    : failure("adding the music", muxer, muxed);
        removeMuxFile();
        return false;
    }
    if (!commitTemporaryFile(muxFile_, settings_.output, settings_.overwrite, error)) {
        removeMuxFile();
        return false;
    }
    // The file now bears the output's name. Forgetting the temporary one keeps the destructor from
    // deleting anything under it.
    muxFile_.clear();
    return true;
}

std::string FfmpegSink::failure(const char* step, ChildProcess& process, int status) const {
    // A negative status: ffmpeg ended with 0 but said that its output could not be written.
    std::string text = "ffmpeg failed while " + std::string(step) +
                       (status >= 0 ? " (exit status " + std::to_string(status) + ")" : "");
    const std::string said = process.lastErrorLines(kShownErrorLines);
    if (!said.empty()) text += "; its last messages:\n" + said;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void FfmpegSink::removeVideoFile() {
    if (videoFile_.empty()) return;
    std::error_code ec;
    fs::remove(videoFile_, ec);
    // Makes a second call do nothing, as when the destructor runs after a failed step has already
    // cleaned up.
    videoFile_.clear();
}

void FfmpegSink::removeMuxFile() {
    if (muxFile_.empty()) return;
    std::error_code ec;
    fs::remove(muxFile_, ec);
    muxFile_.clear();
}
