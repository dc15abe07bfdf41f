#pragma once
// Offline rendering: the show runs on a virtual clock that advances exactly one frame step
// per frame, the music position follows it (no audio device), and every frame of the
// chosen stretch is read from the screen picture and handed to the sink. Nothing waits for
// real time. A progress line on stderr is refreshed in place; a summary with the render
// times per frame ends the run. SIGINT or SIGTERM stops the rendering and completes the
// output with the frames so far.

#include "common/capture_options.h"

class FrameSink;

// Opens the display, runs the show to its end or to options.to, and returns the exit status:
// 0, 1 when the capture failed, 128 + the signal when it was interrupted.
int runCapture(const CaptureOptions& options, FrameSink& sink);
