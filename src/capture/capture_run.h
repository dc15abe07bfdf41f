#pragma once
// Offline rendering: the show runs on a virtual clock that advances exactly one frame step
// per frame, the music position follows it (no audio device), and every frame of the
// chosen stretch is read from the screen picture and handed to the sink. Nothing waits for
// real time.

#include "capture/capture_options.h"

class FrameSink;

// Opens the display, runs the show to its end or to options.to, and returns the exit status.
int runCapture(const CaptureOptions& options, FrameSink& sink);
