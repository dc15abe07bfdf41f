#pragma once
// Streams the frames to the ffmpeg program and leaves a video file with the music: H.264
// in MP4 (AAC sound) or Matroska (FLAC sound). The music starts at the show time of the
// first frame kept and lasts exactly as long as the frames, so sound and picture stay in
// step to the frame, for a whole show, a stretch, or an interrupted capture alike.

#include <string>

#include "capture/ffmpeg_command.h"
#include "capture/frame_sink.h"
#include "platform/child_process.h"

struct FfmpegSinkSettings {
    std::string output;     // the video file to write
    bool overwrite = false;  // an existing file of that name may be replaced
    std::string musicFile;  // the track muxed in
    VideoContainer container = VideoContainer::Mp4;
    VideoEncoding encoding;
};

class FfmpegSink final : public FrameSink {
public:
    explicit FfmpegSink(FfmpegSinkSettings settings) : settings_(std::move(settings)) {}
    ~FfmpegSink() override;

    // Finds ffmpeg and checks that the output can be written and the music read, before
    // any frame is rendered.
    bool open(int width, int height, std::string& error) override;
    // The first frame starts the encoder.
    bool write(const uint8_t* rgb, long frameNumber, double showTime, std::string& error) override;
    // Ends the encoding and adds the music into a temporary file beside the output, which
    // then takes the output's name: a failure or a second interrupt leaves any earlier file
    // of that name as it was.
    bool finish(std::string& error) override;

private:
    bool startEncoder(std::string& error);
    std::string failure(const char* step, ChildProcess& process, int status) const;
    void removeVideoFile();
    void removeMuxFile();

    FfmpegSinkSettings settings_;
    std::string program_;    // ffmpeg's full path
    std::string videoFile_;  // the video-only intermediate, beside the output
    std::string muxFile_;    // the finished video before it takes the output's name
    ChildProcess encoder_;
    bool failed_ = false;
    long frames_ = 0;
    double firstShowTime_ = 0.0;
    size_t frameBytes_ = 0;
};
