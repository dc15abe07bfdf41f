#pragma once
// Where captured frames go. A frame is 8-bit RGB, rows from the top, tightly packed.

#include <cstdint>
#include <string>

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Prepares the output; false with the reason when it cannot be written.
    virtual bool open(int width, int height, std::string& error) = 0;
    // frameNumber counts the frames of the show from 0, kept or not; showTime is the show
    // time the frame pictures.
    virtual bool write(const uint8_t* rgb, long frameNumber, double showTime, std::string& error) = 0;
    // Completes the output with what was written, also after an interruption.
    virtual bool finish(std::string& error) = 0;
};
