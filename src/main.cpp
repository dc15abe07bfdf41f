// halvex3: reads the command line, settles the data folder, and hands over to the shell.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "capture/capture_checks.h"
#include "capture/capture_run.h"
#include "audio/music.h"
#include "capture/frame_sink_factory.h"
#include "platform/output_files.h"
#include "platform/gl_profile.h"
#include "platform/memory_reuse.h"
#include "platform/message_box.h"
#include "platform/program_location.h"
#include "platform/text_encoding.h"
#include "platform/shutdown.h"
#include "platform/window.h"
#include "shell/command_answer.h"
#include "shell/command_line.h"
#include "shell/data_folder.h"
#include "shell/display.h"
#include "shell/frame_loop.h"
#include "shell/window_state.h"
#include "show/main_demo.h"

namespace {

// The folder the show reads music/, textures/ and fonts/ from: the one given, else the first
// of the usual places that holds the show's data (beside the program, then the install's
// share/halvex3). The message names every place tried, so a moved or half-copied install
// says where it looked.
bool enterDataFolder(const std::string& given) {
    namespace fs = std::filesystem;
    fs::path folder;
    if (!given.empty()) {
        folder = platform::pathFromUtf8(given);
    } else {
        std::error_code ec;
        const std::vector<fs::path> candidates = dataFolderCandidates(platform::programFolder(), fs::current_path(ec));
        folder = firstDataFolder(candidates);
        if (folder.empty()) {
            std::string tried;
            for (const fs::path& candidate : candidates)
                tried += "\n  " + platform::utf8FromPath(candidate);
            const std::string music = platform::utf8FromPath(fs::path(kMusicFile).lexically_normal());
            std::fprintf(stderr, "halvex3: cannot find the show's data (%s) in:%s\n"
                                 "--data DIR names the folder that holds it\n",
                         music.c_str(), tried.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::current_path(folder, ec);
    if (ec) {
        std::fprintf(stderr, "halvex3: cannot enter the data folder %s (%s)\n", platform::utf8FromPath(folder).c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}

bool prepareCaptureOutput(const CaptureOptions& capture, OutputLock& lock) {
    namespace fs = std::filesystem;
    std::string error;
    bool ok = checkCaptureTimes(capture, error) && checkCaptureOutputs(capture, error);
    const CaptureKind kind = captureKind(capture.output);
    if (ok && kind != CaptureKind::Discard) {
        fs::path target = platform::pathFromUtf8(capture.output).lexically_normal();
        if (target.filename().empty()) target = target.parent_path();
        std::error_code ec;
        if (kind == CaptureKind::Frames) fs::create_directories(target, ec);
        // Checked again under the lock: another capture may have finished meanwhile.
        ok = lock.acquire(target, kind == CaptureKind::Frames, error) && checkCaptureOutputs(capture, error);
    }
    if (!ok) std::fprintf(stderr, "halvex3: %s\n", error.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    platform::keepFreedMemoryForReuse();
    std::vector<std::string> arguments = platform::utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const CommandLine command = parseCommandLine(static_cast<int>(arguments.size()), pointers.data());
    if (const std::optional<int> status =
            answerWithoutShow(command, stdout, stderr, "(halvex3 --help lists the options)"))
        return *status;
    const ShowOptions& options = command.options;
    // Playing needs a screen; without one the show would render unseen for three minutes.
    // A video driver named on purpose (SDL_VIDEODRIVER=offscreen, as the tests do) is obeyed.
    if (!options.capture && !platform::displayAvailable()) {
        std::fputs("halvex3: no display to play the show on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "to render it to a video instead: halvex3 --capture show.mp4\n",
                   stderr);
        return 1;
    }
    platform::setDialogsEnabled(!options.noDialogs);
    runMode().noSound = options.noSound;
    runMode().frameWidth = options.captureOptions.frameWidth;
    runMode().frameHeight = options.captureOptions.frameHeight;
    runMode().supersample = options.captureOptions.supersample;
    runMode().renderScaleAsked = options.renderScale;
    // Every context made from now on is of the kind the chosen drawing needs.
    platform::setGlProfile(options.glProfile);

    // Capture outputs are named relative to where the program was started.
    CaptureOptions capture = options.captureOptions;
    if (options.capture) {
        std::error_code ec;
        if (captureKind(capture.output) != CaptureKind::Discard)
            capture.output = platform::utf8FromPath(std::filesystem::absolute(platform::pathFromUtf8(capture.output), ec));
        if (!capture.frameTimesFile.empty())
            capture.frameTimesFile =
                platform::utf8FromPath(std::filesystem::absolute(platform::pathFromUtf8(capture.frameTimesFile), ec));
    }
    // Refused before anything is rendered; the lock keeps a second capture of the same
    // output from starting while this one runs. Static, so that an exit() during start-up
    // still removes its file.
    static OutputLock lock;
    if (options.capture && !prepareCaptureOutput(capture, lock)) return 2;
    if (!enterDataFolder(options.dataDir)) return 1;
    // The music and the ground mesh are made on threads of their own while the window opens
    // and the pictures load.
    prefetchMusic();
    prefetchGroundMesh();

    int status = 0;
    if (options.capture) {
        const std::unique_ptr<FrameSink> sink = makeFrameSink(capture, kMusicFile);
        status = runCapture(capture, *sink);
    } else if (!openDisplay(kShowTitle, kScreenWidth, kScreenHeight, 32, !options.windowed)) {
        status = 1;
    } else {
        status = runFrameLoop(options.startTime);
    }
    platform::shutdown();
    // A size the driver cannot draw is a bad option, found once the driver could be asked.
    if (runMode().sizeRefused) status = 2;
    return status;
}
