#pragma once
// Who calls the frame loop. On the desktop the program loops by itself; in a web page the
// browser calls one step per animation frame (the page must return to the browser between
// frames to show them and to deliver input and sound).

#include <functional>

namespace platform {

enum class FrameStep { Continue, Stop };

// Calls step until it says Stop, then finish, which gives the exit status. On the desktop
// this returns that status. In a web page each step runs in an animation frame of its own
// and this does not return: the status goes to the page when finish has run.
int runFrames(const std::function<FrameStep()>& step, const std::function<int()>& finish);

}  // namespace platform
