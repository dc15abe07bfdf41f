#pragma once
// Writes each frame as DIR/NNNNNN.png (the frame number, six digits or more).

#include <string>

#include "capture/frame_sink.h"

class PngFolderSink final : public FrameSink {
public:
    explicit PngFolderSink(std::string folder) : folder_(std::move(folder)) {}
    bool open(int width, int height, std::string& error) override;
    bool write(const uint8_t* rgb, long frameNumber, double showTime, std::string& error) override;
    bool finish(std::string& error) override;

    // Writes one RGB picture (rows from the top) as a PNG file.
    static bool writePng(const std::string& path, const uint8_t* rgb, int width, int height, std::string& error);

private:
    std::string folder_;
    int width_ = 0;
    int height_ = 0;
};
