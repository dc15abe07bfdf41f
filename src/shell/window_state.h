#pragma once
// The state of the show window, one instance for the process.

#include "platform/gl_entry_points.h"

struct WindowState {
    bool videoStarted = false;
    void* window = nullptr;    // the show window; null when none
    void* windowRC = nullptr;  // its GL context; null when none
    platform::FramebufferTarget screen;  // the 800x600 picture that stands for the display
    bool fullscreen = true;    // cleared when the windowed fallback is taken
    bool fullscreenAsked = true;  // what the show asked for (offline rendering uses it too)
    bool cursorHidden = false;
    bool active = true;        // false while minimised
    bool keys[256] = {};       // key-down flag per virtual-key code
    // Set by every key-down and cleared once a frame has looked at it: a key tapped between
    // two frames (down and up in the same batch of events) still counts.
    bool keysPressed[256] = {};
};

WindowState& windowState();

// How this run of the program shows its frames.
struct RunMode {
    bool capture = false;  // offline rendering: hidden window, virtual clock, no device
    bool noSound = false;  // silent audio device
};

RunMode& runMode();
