#pragma once
// Takes every frame and keeps none: a capture to /dev/null measures rendering and read-back
// without any encoding.

#include "capture/frame_sink.h"

class DiscardSink final : public FrameSink {
public:
    bool open(int, int, std::string&) override { return true; }
    bool write(const uint8_t*, long, double, std::string&) override { return true; }
    bool finish(std::string&) override { return true; }
};
