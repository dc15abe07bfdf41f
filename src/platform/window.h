#pragma once
// The show window and its GL contexts over SDL2. The show draws into an 800x600 screen
// framebuffer object that stands for the display; presenting blits it onto the window's
// drawable, scaled to fit with its aspect kept (black borders), and swaps. So the picture
// is the same in a window, in desktop full screen, headless and in a capture.

#include <string>

#include "platform/framebuffer_target.h"

namespace platform {

// Starts SDL's video system (choosing the offscreen driver when there is no display and
// headlessFallback is set). Returns false with the reason.
bool startVideo(bool headlessFallback, std::string& error);
void stopVideo();
// True when a real display is available (DISPLAY or WAYLAND_DISPLAY, or a driver chosen).
bool displayAvailable();

// A window whose GL context will be of the process's kind (platform::glProfile()), double
// buffered, depth 24, stencil 8. Full screen is the desktop's full screen (no mode switch);
// hidden windows are for offline rendering. In a web page the window is the page's canvas,
// at the size the page gives it (its real pixel size), whatever size is asked.
void* createWindow(const char* title, int width, int height, bool fullscreen, bool hidden, std::string& error);
void destroyWindow(void* window);
// Shows a window created hidden.
void showWindow(void* window);

void* createWindowContext(void* window, std::string& error);
// A second context that shares textures and display lists with the current one; it is
// left current on the given window.
void* createSharedContext(void* window, std::string& error);
void deleteContext(void* context);
bool makeCurrent(void* window, void* context, std::string& error);
void* currentWindow();
void* currentContext();

// Blits the screen target onto the window's drawable, keeping its aspect, swaps, and binds
// the screen target again for drawing and reading.
void presentScreen(void* window, const FramebufferTarget& screen);

// The size of the window's drawable in pixels (larger than the window's size on high-DPI
// screens).
void drawableSize(void* window, int& width, int& height);

void setWindowTitle(void* window, const char* text);
void showCursor(bool visible);
void disableScreenSaver();

// The cursor position on the picture: window coordinates mapped through the presentation
// rectangle onto a pictureWidth x pictureHeight picture.
void cursorOnPicture(void* window, int pictureWidth, int pictureHeight, double& x, double& y);

// Where a picture of the given size lands on a drawable of the given size, aspect kept.
struct PresentRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
PresentRect fitPicture(int pictureWidth, int pictureHeight, int drawableWidth, int drawableHeight);

enum class WindowEventType { None, Quit, Minimised, Restored, KeyDown, KeyUp, Resized };

struct WindowEvent {
    WindowEventType type = WindowEventType::None;
    int key = -1;  // virtual-key code 0..255 for key events (Escape is 0x1B)
    int width = 0;
    int height = 0;
};

inline constexpr int kKeyEscape = 0x1B;
// The keys of live play's study controls, by the same codes.
inline constexpr int kKeyShift = 0x10;
inline constexpr int kKeySpace = 0x20;
inline constexpr int kKeyHome = 0x24;
inline constexpr int kKeyLeft = 0x25;
inline constexpr int kKeyRight = 0x27;
inline constexpr int kKeyComma = 0xBC;
inline constexpr int kKeyPeriod = 0xBE;

// Takes the next window event; false when the queue is empty. Events the show does not
// handle are consumed and reported as None.
bool pollWindowEvent(WindowEvent& event);
// Waits up to the given time for an event to arrive (used while minimised).
void waitForWindowEvent(int milliseconds);

}  // namespace platform
