#pragma once
// What a capture request can be checked for before anything is rendered, so a request that
// cannot be met is refused at once instead of after minutes of rendering: times at or past
// the show's end, a stretch no frame can fall in, names the file system cannot hold, a
// folder that cannot be written, an output that is already there.

#include <string>

#include "common/capture_options.h"

// The times and the frame rate against the show's length. False with the reason.
bool checkCaptureTimes(const CaptureOptions& options, std::string& error);

// The output and the frame-times file: names within the file system's limits, folders that
// exist (a frame folder may still be made) and can be written, targets that are regular
// files or nothing, and no existing output unless options.overwrite. False with the reason.
bool checkCaptureOutputs(const CaptureOptions& options, std::string& error);

// An upper bound on the frames a capture renders: the show's frames at the chosen rate and a
// generous margin. A loop that reaches it is not following the show clock.
long captureFrameLimit(const CaptureOptions& options);

// The time of the last frame a capture can keep: the show's end, --to, the last --at time.
double captureEndTime(const CaptureOptions& options);
