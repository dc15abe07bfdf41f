#pragma once
// Start-up and teardown of the show window.

// The window title until the statistics line replaces it in the first frame.
inline constexpr const char* kShowTitle = " = Halvex 3. Tarvelon !   . Oru 2004 = ";
inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;

// Creates the window, its GL context and the screen picture, sets the initial GL state and
// initialises the show. Returns false after telling the user what failed and releasing
// what had been created.
bool openDisplay(const char* title, int width, int height, int bits, bool fullscreen);

// Sets the render scale and makes again what has the picture's size: the screen picture, the
// off-screen buffer (grown) and the show's picture textures. False (the old scale kept) when
// the driver cannot make them.
bool applyRenderScale(double factor);

// When the picture follows the window (the native render scale), draws it at the drawable's
// size from the next frame on if that size has changed.
void followWindowSize();

// Initial GL state, then the show's own initialisation.
bool initGLState();

// Viewport and projection for a picture of the given size.
void resizeView(int width, int height);

// Releases what exists of the window state; safe when only part exists, and twice.
void closeDisplay();

// Clears the screen picture and presents it: the loading hook, so the display stays black
// while textures load.
void clearAndPresent(double);

// Presents the screen picture on the window (a no-op when rendering offline).
void presentFrame();
