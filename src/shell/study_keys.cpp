/*
 * Turns key presses into moves of the show's clock, picture and music. Jumps and backward steps
 * replay from the demo copy in StudyPlay, so it must be taken before the first frame is computed.
 * Paused jumps hold a single frame on the virtual clock, while jumps during play run on from their
 * target.
 */
#include "shell/study_keys.h"

#include <algorithm>
#include <cstdio>

#include "audio/music.h"
#include "platform/window.h"
#include "shell/fade.h"
#include "shell/seek.h"
#include "show/effect.h"
#include "timing/demo_clock.h"

namespace {

// The last moment a jump goes to: a little before the end, so there is a frame to see.
constexpr double kLastJumpTime = kEndTime - 0.5;

void report(const StudyPlay& play) {
    const double time = demoClock().time;
    if (play.onFrames)
        std::fprintf(stderr, "halvex3: at %.3f s, frame %ld of a 60-a-second run (paused)\n", time, liveFrame());
    else
        std::fprintf(stderr, "halvex3: at %.3f s%s\n", time, play.paused ? " (paused)" : "");
}

void jump(StudyPlay& play, double to) {
    // Left at 3 s asks for -2 s and lands on 0.
    to = std::clamp(to, 0.0, kLastJumpTime);
    if (play.paused) {
        holdLiveAt(play.demoAtStart, to);
        play.onFrames = true;
    } else {
        goLiveTo(play.demoAtStart, to);
    }
}

}  // namespace

StudyPlay beginStudyPlay() {
    StudyPlay play;
    if (const auto* demo = dynamic_cast<const MainDemo*>(effectTable[0])) play.demoAtStart = *demo;
    return play;
}

bool studyKey(StudyPlay& play, int key, bool shift) {
    const double now = demoClock().time;
    const double jumpLength = shift ? 30.0 : 5.0;
    switch (key) {
        case platform::kKeySpace:
            if (play.paused) {
                resumeLive();
                play.paused = play.onFrames = false;
            } else {
                // Only the music is held here; the clock stays on the real counter, so onFrames
                // remains false until a jump or step.
                holdMusicAt(musicPosition());
                play.paused = true;
            }
            break;
        case platform::kKeyRight: jump(play, now + jumpLength); break;
        case platform::kKeyLeft: jump(play, now - jumpLength); break;
        case platform::kKeyHome: jump(play, 0.0); break;
        case platform::kKeyPeriod:
        case platform::kKeyComma:
            if (!play.paused) return false;
            if (!play.onFrames) {
                // Paused between two frames of a 60-a-second run: forward is the next of them.
                holdLiveAt(play.demoAtStart, now);
                play.onFrames = true;
                // Paused between frames 100 and 101, the hold draws 101: Period is done, while
                // Comma goes on below to 100.
                if (key == platform::kKeyPeriod) break;
            }
            if (key == platform::kKeyPeriod) {
                stepLiveFrame();
            } else if (liveFrame() > 0) {
                // Given a frame number, holdLiveAt ignores the 0.0. Frame 0 has none before it, so
                // Comma there only reports.
                holdLiveAt(play.demoAtStart, 0.0, liveFrame() - 1);
            }
            break;
        default:
            return false;
    }
    report(play);
    return true;
}
