/*
 * Tests a capture's times and its outputs apart from each other; each test stops at the first
 * problem and leaves one sentence in error. An output goes through the cheap tests first, name
 * length and what already lies at the target, and only then is a probe file written beside it. The
 * answers hold for the moment of the call, since no file is kept open or reserved. The frame limit
 * is worked out from the same end time that captureEndTime gives.
 */
#include "capture/capture_checks.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>

#include "platform/output_files.h"
#include "platform/text_encoding.h"
#include "shell/fade.h"

namespace fs = std::filesystem;

namespace {

// %g drops trailing zeros, so 12.50 reads "12.5 s" and 90.0 reads "90 s".
std::string secondsText(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

// The file system's limits for a name in folder: one name part, and the whole path.
bool nameFits(const fs::path& path, std::string& error) {
    // The path must be absolute, as the callers make it: a bare name has an empty parent, which
    // names no folder to ask for limits.
    const fs::path folder = path.parent_path();
    const FileNameLimits limits = fileNameLimits(folder);
    const long nameMax = limits.nameMax;
    const long pathMax = limits.pathMax;
    // Counts bytes, not characters: in UTF-8 an accented letter takes two or more.
    const size_t name = path.filename().string().size();
    // A limit of zero or less skips the test; a plain comparison with 0 would refuse every name.
    // With a limit of 255, a name of 255 bytes passes and one of 256 does not.
    if (nameMax > 0 && name > static_cast<size_t>(nameMax)) {
        error = "cannot write " + path.string() + ": its name has " + std::to_string(name) +
                " bytes, the file system holds at most " + std::to_string(nameMax);
        return false;
    }
    // The longest name the capture makes there: a temporary beside it or a frame in it.
    const size_t longest = path.string().size() + 32;
    // The 32 bytes of room are part of the sum: with a limit of 4096, a path of 4064 bytes still
    // passes and one of 4065 is refused.
    if (pathMax > 0 && longest > static_cast<size_t>(pathMax)) {
        error = "cannot write " + path.string() + ": the path is too long for the file system (at most " +
                std::to_string(pathMax) + " bytes)";
        return false;
    }
    return true;
}

// Makes and removes a temporary file in folder: the only sure test of writing there.
bool folderWritable(const fs::path& folder, const fs::path& target, std::string& error) {
    // target serves only the message, so the user reads the name they asked for and not the
    // probe's.
    std::string reason;
    const std::string probe = makeTemporaryFile(folder, ".probe", reason);
    if (probe.empty()) {
        error = "cannot write " + target.string() + ": " + reason;
        return false;
    }
    std::error_code ec;
    // The error_code form does not throw, and its result is left unread: creating the probe has
    // already answered the question.
    fs::remove(platform::pathFromUtf8(probe), ec);
    return true;
}

// A file target: nothing there yet, or a regular file that may be replaced.
bool fileTargetFree(const fs::path& target, bool overwrite, std::string& error) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link is noticed even when it points at
    // nothing. Following it would report the file behind it.
    const fs::file_status status = fs::symlink_status(target, ec);
    if (!fs::exists(status)) return true;
    if (fs::is_directory(status)) {
        error = "cannot write " + target.string() + ": it is a folder";
        return false;
    }
    if (fs::is_symlink(status)) {
        error = "cannot write " + target.string() + ": it is a symbolic link; name the file itself";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "cannot write " + target.string() + ": it is not a regular file";
        return false;
    }
    // Reached only by a regular file, so --overwrite never lets a folder, a link or a device be
    // replaced.
    if (!overwrite) {
        error = target.string() + " already exists; give --overwrite to replace it";
        return false;
    }
    return true;
}

bool checkFileOutput(const fs::path& target, bool overwrite, std::string& error) {
    const fs::path folder = target.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "cannot write " + target.string() + ": the folder " + folder.string() + " does not exist";
        return false;
    }
    // The order matters: && stops at the first failure, which keeps that test's message in error
    // and creates the probe only once the target itself is acceptable.
    return nameFits(target, error) && fileTargetFree(target, overwrite, error) &&
           folderWritable(folder, target, error);
}

// One match is enough. The whole name must match, so 000123.png counts while 000123-NAME.png and
// 123.png do not.
bool holdsFrames(const fs::path& folder) {
    static const std::regex frameName("[0-9]{6,}\\.png");
    std::error_code ec;
    // Both the opening and each step report through ec instead of throwing; an error ends the
    // loop, and the folder then counts as holding no frames.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (std::regex_match(it->path().filename().string(), frameName)) return true;
    return false;
}

bool checkFrameFolder(const fs::path& folder, bool overwrite, std::string& error) {
    if (!nameFits(folder, error)) return false;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    // The second status call follows links, unlike the first: a link to a folder is accepted here,
    // while a link that leads nowhere exists but is no folder and is refused.
    if (fs::exists(status) && !fs::is_directory(fs::status(folder, ec))) {
        error = "cannot write frames into " + folder.string() + ": it is not a folder";
        return false;
    }
    if (!fs::exists(status)) {
        // Made later; its nearest existing parent must take it.
        fs::path parent = folder.parent_path();
        while (!parent.empty() && !fs::exists(parent, ec) && parent != parent.root_path()) parent = parent.parent_path();
        // For /data/run/frames with only /data present, the probe goes into /data, while a failure
        // still names the folder asked for.
        return folderWritable(parent, folder, error);
    }
    if (holdsFrames(folder) && !overwrite) {
        error = "the folder " + folder.string() + " already holds frames; give --overwrite to replace them";
        return false;
    }
    return folderWritable(folder, folder, error);
}

}  // namespace

double captureEndTime(const CaptureOptions& options) {
    double end = std::min(options.to, kEndTime);
    // Takes the last entry as the latest, so keepTimes must be in ascending order. With --to 20
    // and moments at 5 and 12, in a longer show, the end is 12.
    if (!options.keepTimes.empty()) end = std::min(end, options.keepTimes.back());
    return end;
}

bool checkCaptureTimes(const CaptureOptions& options, std::string& error) {
    const std::string showEnd = "the show ends at " + secondsText(kEndTime);
    if (options.from >= kEndTime) {
        error = "--from " + secondsText(options.from) + " is at or past the end of the show; " + showEnd;
        return false;
    }
    // An infinite value means that no --to was given, which is allowed.
    if (std::isfinite(options.to) && options.to >= kEndTime) {
        error = "--to " + secondsText(options.to) + " is at or past the end of the show; " + showEnd +
                " (leave --to out to capture to the end)";
        return false;
    }
    for (double t : options.keepTimes) {
        if (t >= kEndTime) {
            error = "--at " + secondsText(t) + " is at or past the end of the show; " + showEnd;
            return false;
        }
    }
    // The first frame pictures the show one frame step in; the steps only grow from there.
    // (An --at time keeps the first frame at or after it, so it does not end the stretch.)
    const double step = static_cast<double>(options.fpsDenominator) / static_cast<double>(options.fpsNumerator);
    const double end = std::min(options.to, kEndTime);
    // At 1/2 frames per second the step is 2 s, so --to 1.5 is refused, while --to 2 passes
    // because the comparison is strict.
    if (step > end) {
        error = "at " + std::to_string(options.fpsNumerator) + "/" + std::to_string(options.fpsDenominator) +
                " frames per second the first frame falls at " + secondsText(step) + ", past the end of the stretch (" +
                secondsText(end) + "): no frame would be kept";
        return false;
    }
    return true;
}

bool checkCaptureOutputs(const CaptureOptions& options, std::string& error) {
    const CaptureKind kind = captureKind(options.output);
    const fs::path output = fs::absolute(options.output).lexically_normal();
    if (kind == CaptureKind::Frames) {
        fs::path folder = output;
        // A trailing slash leaves an empty last part: /tmp/out/ becomes /tmp/out, so that the name
        // and parent tests see the real folder name.
        if (folder.filename().empty()) folder = folder.parent_path();
        if (!checkFrameFolder(folder, options.overwrite, error)) return false;
    } else if (kind != CaptureKind::Discard) {
        if (!checkFileOutput(output, options.overwrite, error)) return false;
    }
    // Checked for every kind of output, even a discarded one, as the times file is written
    // independently of the pictures.
    if (!options.frameTimesFile.empty()) {
        const fs::path times = fs::absolute(options.frameTimesFile).lexically_normal();
        if (!checkFileOutput(times, options.overwrite, error)) return false;
    }
    return true;
}

// At 60 frames per second and an end time of 100 s this gives 12000 + 600 + 100 = 12700 frames.
long captureFrameLimit(const CaptureOptions& options) {
    const double framesPerSecond =
        static_cast<double>(options.fpsNumerator) / static_cast<double>(options.fpsDenominator);
    // Twice the frames of the stretch, plus ten seconds' worth and a hundred: far beyond any
    // clock that follows the frame steps.
    return static_cast<long>(std::ceil(2.0 * captureEndTime(options) * framesPerSecond + 10.0 * framesPerSecond)) + 100;
}
