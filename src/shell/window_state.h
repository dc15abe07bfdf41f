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
    // Escape went down since the last frame looked: a tap whose press and release both
    // arrive between two frames still counts.
    bool escapeWentDown = false;
};

WindowState& windowState();

// How this run of the program shows its frames.
struct RunMode {
    bool capture = false;  // offline rendering: hidden window, virtual clock, no device
    bool noSound = false;  // silent audio device
};

RunMode& runMode();
