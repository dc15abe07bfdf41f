/*
 * Builds the argument lists for two ffmpeg runs without starting either. The first encodes raw RGB
 * frames from standard input into a silent H.264 file; the second copies a video stream unchanged
 * and adds a stretch of music. Order matters in both lists, because ffmpeg applies options to the
 * next file named after them.
 */
#include "capture/ffmpeg_command.h"

#include <cstdio>
#include <filesystem>

namespace {

// Seconds with microsecond digits: far finer than a sample at 44.1 kHz.
std::string secondsText(double seconds) {
    // Negative times become zero.
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", seconds < 0.0 ? 0.0 : seconds);
    return text;
}

// -nostdin stops ffmpeg from taking keyboard commands from standard input, which carries the
// frames when encoding. -y replaces an existing file without asking, so that question must be
// settled beforehand.
const std::vector<std::string> kQuiet = {"-hide_banner", "-nostdin", "-nostats", "-loglevel", "warning", "-y"};

}  // namespace

std::string ffmpegFileUrl(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    // The prefix keeps a name containing a colon from being read as a protocol.
    return "file:" + absolute.lexically_normal().string();
}

// 30 and 1 give "30"; 30000 and 1001 give "30000/1001", which stays exact where a decimal would
// not.
std::string frameRateText(long numerator, long denominator) {
    return denominator == 1 ? std::to_string(numerator) : std::to_string(numerator) + "/" + std::to_string(denominator);
}

std::vector<std::string> encodeArguments(const VideoEncoding& e, const std::string& videoFile) {
    std::vector<std::string> args = kQuiet;
    // Raw video has no header, so the size, pixel format and rate before -i must match the bytes
    // sent.
    const std::vector<std::string> rest = {
        "-f", "rawvideo", "-pix_fmt", "rgb24",
        "-video_size", std::to_string(e.width) + "x" + std::to_string(e.height),
        "-framerate", frameRateText(e.fpsNumerator, e.fpsDenominator),
        "-i", "pipe:0",
        "-c:v", "libx264", "-preset", e.preset, "-crf", std::to_string(e.crf),
        "-pix_fmt", "yuv420p",
        // The RGB -> YUV conversion uses the BT.601 matrix in limited range: say so, so a
        // player does not guess.
        "-colorspace", "bt470bg", "-color_range", "tv",
        "-an", "-f", "mp4", ffmpegFileUrl(videoFile),
    };
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

std::vector<std::string> muxArguments(const std::string& videoFile, const std::string& musicFile, double audioStart,
                                      double audioDuration, VideoContainer container, const std::string& output) {
    std::vector<std::string> args = kQuiet;
    const std::vector<std::string> inputs = {
        "-i", ffmpegFileUrl(videoFile),
        // Input options: the track is decoded from audioStart and cut after audioDuration,
        // to the sample.
        "-ss", secondsText(audioStart), "-t", secondsText(audioDuration), "-i", ffmpegFileUrl(musicFile),
        "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy",
    };
    args.insert(args.end(), inputs.begin(), inputs.end());
    // Any container but Mp4 gets lossless FLAC in Matroska.
    const std::vector<std::string> tail =
        container == VideoContainer::Mp4
            ? std::vector<std::string>{"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"}
            : std::vector<std::string>{"-c:a", "flac", "-f", "matroska"};
    args.insert(args.end(), tail.begin(), tail.end());
    args.push_back(ffmpegFileUrl(output));
    return args;
}
