#pragma once
// The last stage of a frame: the off-screen pictures (main scene in slot 0, its glow in 52,
// the second sequence in 200, its glow in 252) added on the window inside an 800x393
// letterbox, with colour fringes, the spectrum-driven row displacement, the glow tint and
// the overlays.

struct RenderContext;
struct Pbuffer;
struct FrameInput;
class MainDemo;

struct GlowTint {
    double r = 0.0, g = 0.0, b = 0.0;
};

// The glow colour at demo time T.
GlowTint glowTint(double T);

// Whether a window layer of this colour (blended One/One, texture modulated by the colour)
// can change no pixel's red, green or blue, so that drawing it can be left out: every
// channel's addition stays under half a level. Its alpha is left out of the question: the
// window's alpha is never shown, read back or blended with.
bool layerAddsNothing(double r, double g, double b);

// Weight of the row displacement at T1; below 0.01 the picture is drawn undisplaced.
double displacementWeight(double T1);

// Letterbox of the window: rows 100 .. 492 of the 800x600 picture.
inline constexpr int kLetterboxBottom = 100;
inline constexpr int kLetterboxHeight = 393;

// Entered with the pbuffer's context current; returns with the window's context current
// and its modelview matrix as found after useWindow.
void composeWindow(const MainDemo& demo, RenderContext& ctx, Pbuffer& target, const FrameInput& input, double b,
                   double level, double T1);
