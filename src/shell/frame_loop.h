#pragma once
// The message and frame loop: drain the window events, and when there are none, compute
// one frame, start the fade on Escape, and present.

#include "common/frame_input.h"

// The one frame input of the process.
FrameInput& frameInput();

// How the show is ending: the Escape fade, and the end a short music sets.
struct FadeState {
    bool fadeStarted = false;
    double fadeStart = 0.0;  // show time when Escape was seen
    bool shortMusicSaid = false;
};

FadeState& fadeState();

enum class FrameOutcome { Continue, ShowOver };

// One frame: cursor, clock step, inputs, the effect's render, the statistics line, the end
// of the show, the fade. ShowOver when the show time is up or the fade has finished; the
// frame is then not to be presented.
FrameOutcome updateFrame();

// One frame that is not drawn: the clock step and everything the effect carries to later
// frames but its pictures (MainDemo::advanceWithoutDrawing). ShowOver when the show time is
// up. The seek's way past frames nobody will see.
FrameOutcome skipFrame();

// Starts the fade when Escape is down or went down since the last call (once; later
// presses change nothing).
void checkEscape();

// Cursor offsets of the effect from the cursor position on the 800x600 picture.
void cursorOffsets(bool fullscreen, double x, double y, double& mouseX, double& mouseY);

// The normal end of the show: the music is closed, then the display.
void endShow();

// Runs the live loop from startTime (0: the start) until the show ends or the window is
// closed, with the study keys (shell/study_keys.h); returns the exit status.
int runFrameLoop(double startTime = 0.0);
