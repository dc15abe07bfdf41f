#pragma once
// The argument vectors handed to the ffmpeg program. A capture is made in two steps:
// first the frames, streamed as raw RGB on ffmpeg's standard input, are encoded to H.264
// in a video-only file; when the last frame is known, a second ffmpeg copies that video and
// adds the music track, cut to the captured stretch so sound and picture start together.
// File names are always passed as file: URLs of absolute paths, so no name, whatever
// characters it holds, can be read as an option or as another protocol.

#include <string>
#include <vector>

enum class VideoContainer { Mp4, Mkv };

struct VideoEncoding {
    int width = 800;
    int height = 600;
    long fpsNumerator = 60;
    long fpsDenominator = 1;
    int crf = 18;
    std::string preset = "veryfast";
};

// "file:" followed by the absolute form of path.
std::string ffmpegFileUrl(const std::string& path);

// "N" or "N/D", the frame rate as ffmpeg reads it.
std::string frameRateText(long numerator, long denominator);

// Raw RGB frames on standard input -> H.264 (yuv420p) in an MP4 file.
std::vector<std::string> encodeArguments(const VideoEncoding& encoding, const std::string& videoFile);

// The encoded video plus the music from audioStart for audioDuration seconds -> output.
// MP4 gets AAC; Matroska gets FLAC, the decoded track kept without a second lossy pass.
std::vector<std::string> muxArguments(const std::string& videoFile, const std::string& musicFile, double audioStart,
                                      double audioDuration, VideoContainer container, const std::string& output);
