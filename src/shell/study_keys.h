#pragma once
// The keys a person studying the show uses in live play: Space pauses and resumes (the
// picture holds, the music pauses with it), Right and Left jump 5 s (with Shift 30 s), Home
// goes back to the start, and while paused Period and Comma step one frame forward and back
// (frames of a 60-a-second run). Every jump and step back goes from the show's start by the
// seek, so the frame is that of a run from the start.

#include "show/main_demo.h"

struct StudyPlay {
    MainDemo demoAtStart;  // the demo object before its first frame
    bool paused = false;
    // Paused on the virtual clock of 60 steps a second, where frames can be stepped.
    bool onFrames = false;
};

// Before the first frame: keeps the demo object as it is.
StudyPlay beginStudyPlay();

// Does what key asks; shift: a Shift key is held. Keys the study controls do not use are
// left alone. Returns true when it changed the show's moment or its pause.
bool studyKey(StudyPlay& play, int key, bool shift);
