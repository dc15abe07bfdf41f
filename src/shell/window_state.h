#pragma once
// The state of the show window, one instance for the process.

#include <vector>

#include "platform/framebuffer_target.h"

struct WindowState {
    bool videoStarted = false;
    void* window = nullptr;    // the show window; null when none
    void* windowRC = nullptr;  // its GL context; null when none
    platform::FramebufferTarget screen;  // the picture that stands for the display (800x600 at scale 1)
    bool fullscreen = true;    // cleared when the windowed fallback is taken
    bool fullscreenAsked = true;  // what the show asked for (offline rendering uses it too)
    bool cursorHidden = false;
    bool followsWindowSize = false;  // the picture is redrawn at the drawable's size when it changes
    bool active = true;        // false while minimised
    bool keys[256] = {};       // key-down flag per virtual-key code
    // Escape went down since the last frame looked: a tap whose press and release both
    // arrive between two frames still counts.
    bool escapeWentDown = false;
    // Keys pressed since the frame loop last looked, in order (for the study controls).
    std::vector<int> keysWentDown;
};

WindowState& windowState();

// How this run of the program shows its frames.
struct RunMode {
    bool capture = false;  // offline rendering: hidden window, virtual clock, no device
    bool noSound = false;  // silent audio device
    // Offline: the frame size and supersampling factor (the picture is drawn at the largest
    // 4:3 size that fits the frame, times the factor).
    int frameWidth = 800;
    int frameHeight = 600;
    int supersample = 1;
    // In a window: 0 = the default, < 0 = the window's own size, > 0 = that scale.
    double renderScaleAsked = 0.0;
    bool sizeRefused = false;  // set when the driver cannot draw at the asked size (exit 2)
};

RunMode& runMode();
