/*
 * Turns the program's arguments into a CommandLine without printing anything. One loop takes the
 * options in the order given, checks each value by itself and notes which options appeared. The
 * rules between options are tested after the loop, because the options may come in any order. The
 * first mistake ends the parse through failure(), while help and version return as soon as they
 * are met. The help text at the end repeats ranges and defaults that are enforced or set
 * elsewhere, so the two have to be changed together.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "shell/fade.h"

namespace {

// Succeeds if the whole text is one finite number: "12s" leaves characters over, "inf" and "nan"
// fail the last test. Exponents such as 1e2 are accepted. value may be overwritten even on
// failure, so callers must not use it then.
bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on overflow (1e999) but does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(value);
}

// Digits alone: a sign, a space or a point is refused, which is why callers need no test for
// negative numbers. On failure value is left as it was.
bool parseWhole(std::string_view text, long& value) {
    // Nine digits give at most 999999999, which fits a 32-bit long and int, so neither the sum
    // below nor the callers' casts can overflow.
    if (text.empty() || text.size() > 9) return false;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// Comma-separated show times, 0 or more each; sorted ascending.
bool parseTimes(const std::string& text, std::vector<double>& times) {
    // Clearing first makes a repeated --at replace the earlier list instead of adding to it.
    times.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        double t = 0.0;
        // The last piece runs to the end of the text. An empty piece, as in "4.5,,30" or after a
        // trailing comma, is refused by parseNumber.
        if (!parseNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), t) ||
            t < 0.0)
            return false;
        times.push_back(t);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::sort(times.begin(), times.end());
    return true;
}

// "N" or "A/B" with whole numbers.
bool parseRate(const std::string& text, long& numerator, long& denominator) {
    const size_t slash = text.find('/');
    // Without a slash the denominator stays 1, so "60" becomes 60/1.
    long a = 0, b = 1;
    if (slash == std::string::npos) {
        // With a slash both sides must be whole: "60/" has an empty second part and "1/2/3" leaves
        // "2/3" there, so both fail.
        if (!parseWhole(text, a)) return false;
    } else if (!parseWhole(std::string_view(text).substr(0, slash), a) ||
               !parseWhole(std::string_view(text).substr(slash + 1), b)) {
        return false;
    }
    // The zero tests come before the division and guard it. 60000/1001 is about 59.94 and passes;
    // 1001 is over the limit. The outputs are written after this test, so a refused rate leaves
    // them untouched.
    if (a <= 0 || b <= 0 || static_cast<double>(a) / static_cast<double>(b) > 1000.0) return false;
    numerator = a;
    denominator = b;
    return true;
}

// "WxH" with whole numbers; anything else (1920x, 0x0, -5x5, 1e9x2) is refused.
bool parseSize(const std::string& text, int& width, int& height) {
    // Splits at the first lower-case x, so "1920X1080" is refused. Zero passes as a whole number
    // here; the range test in parseCommandLine is what turns 0x0 away.
    const size_t x = text.find('x');
    long w = 0, h = 0;
    if (x == std::string::npos || !parseWhole(std::string_view(text).substr(0, x), w) ||
        !parseWhole(std::string_view(text).substr(x + 1), h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// The length test must come first: without it the subtraction would wrap round for a text shorter
// than the suffix.
bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Names that ask for a video container we do not write; better refused than turned into
// a folder of that name.
bool looksLikeOtherVideo(std::string name) {
    // Lower-casing the copy makes CLIP.MOV match too. The cast to unsigned char is needed because
    // tolower is undefined for negative char values other than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* suffix : {".avi", ".mov", ".webm", ".m4v", ".mpg", ".mpeg", ".ogv", ".flv", ".wmv", ".gif", ".ts"})
        if (endsWith(name, suffix)) return true;
    return false;
}

// Builds a fresh CommandLine, so options read before the mistake are dropped and the caller gets
// the error and default options.
CommandLine failure(std::string message) {
    CommandLine result;
    result.action = CommandAction::Error;
    result.error = std::move(message);
    return result;
}

}  // namespace

// Starts at argv[1] and accepts options alone; a stray word ends as an unknown option. When an
// option with a value is repeated, the later value replaces the earlier one. Number parsers may
// write straight into the options, since a bad value leads to failure(), which discards them.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    ShowOptions& o = result.options;
    // These record that an option was typed, which its value cannot show when it equals the
    // default: "--crf 18" without a video must still be refused. Options bound by the same rule
    // share a flag: --supersample sets sizeGiven, and --no-seek, --warm-up and --views set
    // seekGiven.
    bool fromGiven = false, toGiven = false, fpsGiven = false, crfGiven = false, timesGiven = false,
         atGiven = false, sizeGiven = false, renderScaleGiven = false, seekGiven = false, startGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Splits at the first equals sign, so "--data=a=b" gives the value "a=b". Arguments
        // without the two dashes stay whole.
        if (arg.rfind("--", 0) == 0) {
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        // Fetches the option's value, either from after the equals sign or by consuming the next
        // argument and moving i past it. The next argument is taken whatever it looks like:
        // "--data --windowed" names a folder "--windowed". An inline value may be empty
        // ("--data="), so options that need text test for that themselves.
        auto takeValue = [&](const char* name) -> bool {
            if (inlineValue) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            (void)name;
            return true;
        };
        // A switch given a value, such as "--windowed=1", does not match and ends as an unknown
        // option.
        auto isFlag = [&](const char* name) { return arg == name && !inlineValue; };

        // Returns at once, so mistakes further along the line go unreported, while one before it
        // has already ended the parse.
        if (isFlag("--help") || isFlag("-h")) {
            result.action = CommandAction::Help;
            return result;
        } else if (isFlag("--version")) {
            result.action = CommandAction::Version;
            return result;
        } else if (isFlag("--windowed")) {
            o.windowed = true;
        } else if (isFlag("--no-sound")) {
            o.noSound = true;
        } else if (isFlag("--no-dialogs")) {
            o.noDialogs = true;
        } else if (arg == "--gl") {
            if (!takeValue("--gl")) return failure("--gl needs fixed, core or es");
            if (value == "fixed") {
                o.glProfile = platform::GlProfile::Compatibility;
            } else if (value == "core") {
                o.glProfile = platform::GlProfile::Core;
            } else if (value == "es") {
                o.glProfile = platform::GlProfile::Es;
            } else {
                return failure("--gl needs fixed, core or es, not " + value);
            }
        } else if (arg == "--data") {
            if (!takeValue("--data") || value.empty()) return failure("--data needs a folder");
            o.dataDir = value;
        } else if (arg == "--capture") {
            if (!takeValue("--capture") || value.empty())
                return failure("--capture needs an output: a video file (.mp4, .mkv) or a folder");
            // Refused here because a name such as clip.mov would otherwise be taken for a folder.
            if (looksLikeOtherVideo(value))
                return failure("cannot capture to " + value + ": videos are written as .mp4 or .mkv");
            o.capture = true;
            o.captureOptions.output = value;
        } else if (arg == "--fps") {
            if (!takeValue("--fps") ||
                !parseRate(value, o.captureOptions.fpsNumerator, o.captureOptions.fpsDenominator))
                return failure("--fps needs a frame rate such as 60 or 60000/1001");
            fpsGiven = true;
        } else if (arg == "--crf") {
            long crf = 0;
            // The order matters: the value is fetched, then parsed, then compared. Zero is valid,
            // and parseWhole has already refused a minus sign.
            if (!takeValue("--crf") || !parseWhole(value, crf) || crf > 51)
                return failure("--crf needs a quality from 0 (lossless) to 51");
            o.captureOptions.crf = static_cast<int>(crf);
            crfGiven = true;
        } else if (isFlag("--overwrite")) {
            o.captureOptions.overwrite = true;
        } else if (arg == "--frame-times") {
            if (!takeValue("--frame-times") || value.empty()) return failure("--frame-times needs a file name");
            o.captureOptions.frameTimesFile = value;
            timesGiven = true;
        } else if (arg == "--at") {
            if (!takeValue("--at") || !parseTimes(value, o.captureOptions.keepTimes))
                return failure("--at needs show times in seconds, such as 4.5,30,61.2");
            atGiven = true;
        } else if (arg == "--from") {
            if (!takeValue("--from") || !parseNumber(value, o.captureOptions.from) || o.captureOptions.from < 0.0)
                return failure("--from needs a show time in seconds, 0 or more");
            fromGiven = true;
        } else if (arg == "--to") {
            if (!takeValue("--to") || !parseNumber(value, o.captureOptions.to) || o.captureOptions.to < 0.0)
                return failure("--to needs a show time in seconds, 0 or more");
            toGiven = true;
        } else if (isFlag("--views")) {
            // Sets seekGiven although it has nothing to do with seeking: the flag feeds the test
            // below that ties these options to --capture.
            o.captureOptions.views = true;
            seekGiven = true;
        } else if (isFlag("--no-seek")) {
            o.captureOptions.seek = false;
            seekGiven = true;
        } else if (arg == "--warm-up") {
            long n = 0;
            if (!takeValue("--warm-up") || !parseWhole(value, n) || n > kMaxSeekWarmUp)
                return failure("--warm-up needs a number of frames from 0 to " + std::to_string(kMaxSeekWarmUp));
            o.captureOptions.seekWarmUp = static_cast<int>(n);
            seekGiven = true;
        } else if (arg == "--start") {
            if (!takeValue("--start") || !parseNumber(value, o.startTime) || o.startTime < 0.0)
                return failure("--start needs a show time in seconds, 0 or more");
            startGiven = true;
        } else if (arg == "--size") {
            CaptureOptions& c = o.captureOptions;
            if (!takeValue("--size") || !parseSize(value, c.frameWidth, c.frameHeight))
                return failure("--size needs a frame size WIDTHxHEIGHT such as 1920x1080");
            // Bounds are inclusive, so 320x240 itself passes. The evenness that video needs is
            // tested after the loop, as --capture may come later on the line.
            if (c.frameWidth < 320 || c.frameHeight < 240 || c.frameWidth > kMaxFrameWidth ||
                c.frameHeight > kMaxFrameHeight)
                return failure("--size " + value + " is outside the sizes a frame can have, 320x240 to " +
                               std::to_string(kMaxFrameWidth) + "x" + std::to_string(kMaxFrameHeight));
            sizeGiven = true;
        } else if (arg == "--supersample") {
            long n = 0;
            if (!takeValue("--supersample") || !parseWhole(value, n) || n < 1 || n > kMaxSupersample)
                return failure("--supersample needs a factor from 1 to " + std::to_string(kMaxSupersample));
            o.captureOptions.supersample = static_cast<int>(n);
            sizeGiven = true;
        } else if (arg == "--render-scale") {
            double s = 0.0;
            // A missing value makes takeValue false with value still empty; the next branch then
            // fails to parse it and gives the same message as a bad number. The word native is
            // stored as a special constant in place of a scale.
            if (takeValue("--render-scale") && value == "native") {
                o.renderScale = kNativeRenderScale;
            } else if (!parseNumber(value, s) || s < kMinRenderScale || s > kMaxRenderScale) {
                return failure("--render-scale needs native or a scale of the 800x600 picture from 0.4 to 16");
            } else {
                o.renderScale = s;
            }
            renderScaleGiven = true;
        } else {
            // Quotes argv[i] and not arg, so the message shows the text as typed, including any
            // "=value" part. No value has been consumed on this path, so i still points at it.
            return failure("unknown option " + std::string(argv[i]));
        }
    }
    // --overwrite has no flag of its own; its option field serves as one.
    if ((fromGiven || toGiven || fpsGiven || crfGiven || timesGiven || atGiven || sizeGiven || seekGiven ||
         o.captureOptions.overwrite) &&
        !o.capture)
        return failure(
            "--fps, --from, --to, --at, --crf, --frame-times, --size, --supersample, --no-seek, --warm-up, --views and "
            "--overwrite go with --capture");
    // The test above has already ensured that --capture was given, so output holds the user's name
    // here.
    if (o.captureOptions.views && captureKind(o.captureOptions.output) != CaptureKind::Frames)
        return failure("--views writes pictures beside PNG frames: it needs --capture with a folder");
    if (startGiven && o.capture) return failure("--start is for live play; a capture takes --from or --at");
    // A start exactly at kEndTime is refused too, as nothing would be left to play.
    if (startGiven && o.startTime >= kEndTime) {
        char text[160];
        std::snprintf(text, sizeof text, "--start %g is at or past the end of the show; the show ends at %.2f s",
                      o.startTime, kEndTime);
        return failure(text);
    }
    if (renderScaleGiven && o.capture)
        return failure("--render-scale is for playing in a window; a capture takes --size and --supersample");
    const CaptureKind kind = captureKind(o.captureOptions.output);
    // yuv420p stores colour at half resolution in both directions, so 801x600 cannot be encoded.
    // PNG frames have no such limit and may be odd.
    if (o.capture && (kind == CaptureKind::Mp4 || kind == CaptureKind::Mkv) &&
        (o.captureOptions.frameWidth % 2 != 0 || o.captureOptions.frameHeight % 2 != 0))
        return failure("a video frame needs an even width and height (H.264 in yuv420p); --size " +
                       std::to_string(o.captureOptions.frameWidth) + "x" +
                       std::to_string(o.captureOptions.frameHeight) + " has an odd one");
    if (crfGiven && captureKind(o.captureOptions.output) != CaptureKind::Mp4 &&
        captureKind(o.captureOptions.output) != CaptureKind::Mkv)
        return failure("--crf goes with a video capture (.mp4 or .mkv)");
    // Compared when both were typed. Equal times are accepted.
    if (fromGiven && toGiven && o.captureOptions.to < o.captureOptions.from)
        return failure("--to must not be before --from");
    // The action has not been assigned on this path, so it is the one a new CommandLine starts
    // with.
    return result;
}

// Returns a string literal, which lives as long as the program and must not be freed. The figures
// in it, such as the size limits, the supersample range and the default quality, are plain text
// and do not follow the constants tested above.
const char* usageText() {
    return "usage: halvex3 [options]\n"
           "Plays the show in desktop full screen with its music; it ends by itself.\n"
           "Escape fades it out; closing the window ends it at once.\n"
           "Keys to study it: Space pauses and resumes; Right and Left jump 5 s (with Shift\n"
           "30 s); Home goes back to the start; while paused, Period and Comma step one frame\n"
           "(1/60 s) forward and back. Each jump and step says the show time on stderr.\n"
           "\n"
           "  --windowed          play in an 800x600 window\n"
           "  --data DIR          run in DIR, which holds music/ and textures/\n"
           "                      (default: the data folder beside the program, else\n"
           "                      ../share/halvex3 from the program's folder, else the\n"
           "                      current folder)\n"
           "  --no-sound          no audio device: silent, the clock runs on the timer\n"
           "  --no-dialogs        never show a message box (messages go to stderr only)\n"
           "  --start T           start playing at show time T in seconds, music too\n"
           "  --capture OUT       render offline at a fixed frame step; needs no display and\n"
           "                      no sound card. OUT is:\n"
           "                        NAME.mp4   H.264 video with the music (AAC), via ffmpeg\n"
           "                        NAME.mkv   H.264 video with the music (FLAC), via ffmpeg\n"
           "                        DIR/       numbered PNG frames DIR/000000.png, ... (frame\n"
           "                                   numbers count from the start of the show)\n"
           "                        /dev/null  frames rendered and dropped (for measuring)\n"
           "  --fps N             capture frame rate (default 60; 60000/1001 form accepted)\n"
           "  --from T  --to T    capture only this stretch of show time in seconds\n"
           "                      (earlier frames are computed, not kept); a video's music\n"
           "                      is cut to the same stretch\n"
           "  --at T1,T2,...      keep only the first frame at or after each of these\n"
           "                      show times (the run stops after the last)\n"
           "  --views             with a folder: also write each kept frame's off-screen pictures\n"
           "                      (main scene, glow squares, second scene, fluid) as FRAME-NAME.png\n"
           "  --no-seek           draw every frame before the first kept one instead of\n"
           "                      seeking to it (slow; byte-identical to a run from the\n"
           "                      start at any frame rate)\n"
           "  --warm-up N         the seek draws N frames before a kept frame and trusts them\n"
           "                      (default: 24 or more, until the glow squares are shown settled)\n"
           "  --crf N             video quality, 0 (lossless) to 51 (default 18)\n"
           "  --frame-times FILE  write the render time of every kept frame as CSV\n"
           "  --overwrite         replace an existing video, frames or CSV of the same name\n"
           "                      (without it they are refused)\n"
           "  --size WxH          capture frame size, 320x240 to 7680x4320 (default 800x600);\n"
           "                      the 4:3 picture is drawn at the largest size that fits,\n"
           "                      centred, black around it (even sizes for video)\n"
           "  --supersample N     draw the picture N times larger (1 to 4) and average each\n"
           "                      NxN block: smoother edges\n"
           "  --render-scale S    in a window: draw the picture at S times 800x600 (0.4 to 16)\n"
           "                      or at the window's own size (native, the default unless\n"
           "                      the GL renderer is a software one)\n"
           "  --gl fixed|core|es  how the picture is drawn: fixed-function OpenGL 1.x\n"
           "                      (fixed, the default), or shaders on OpenGL 3.3 core\n"
           "                      (core) or OpenGL ES 3.0 (es)\n"
           "  --help, -h          this text\n"
           "  --version           the program's version\n"
           "\n"
           "A music file that ends before the show does (cut or damaged) ends the show\n"
           "there: the program says where, at start-up or when it finds out.\n"
           "\n"
           "Exit status: 0 when the show ends, 1 when it cannot start or a capture fails,\n"
           "2 for bad options, sizes the GL driver cannot draw or a capture request that\n"
           "cannot be met; 130, 143 or 129 when a capture is stopped by SIGINT, SIGTERM or\n"
           "SIGHUP (the video is still completed; a second signal while it is completed\n"
           "leaves any earlier file).\n";
}
