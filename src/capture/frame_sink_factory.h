#pragma once
// The sink a capture's output name asks for (see CaptureKind).

#include <memory>
#include <string>

#include "capture/frame_sink.h"
#include "common/capture_options.h"

// musicFile: the track a video gets, as a path valid from the current folder.
std::unique_ptr<FrameSink> makeFrameSink(const CaptureOptions& options, const std::string& musicFile);
