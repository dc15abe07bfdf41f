#pragma once
// The size the picture is drawn at. The show is designed for an 800x600 picture; it may be
// drawn at a scale s of that (a real number, 1.8 for a 1440x1080 picture). Every quantity
// of the design that is measured in pixels and decides how sharp the picture is (the screen
// target, the main-scene pass and its copy, viewports, scissor boxes, the letterbox, line
// widths, point sizes, the second scene's band) goes through the one process-wide scale
// below. Soft intermediates (the small glow squares, the CPU blur, the fluid image) keep
// their design size: they are magnified smoothly anyway. At s = 1 every size is the design's.

inline constexpr int kDesignWidth = 800;
inline constexpr int kDesignHeight = 600;

struct RenderScale {
    double factor = 1.0;             // s
    int pictureWidth = kDesignWidth;  // round(800 s)
    int pictureHeight = kDesignHeight;  // round(600 s)
};

// The scale s with its picture size; s is clamped to at least 1/800 so a picture has pixels.
RenderScale renderScaleOf(double factor);

// The largest s whose picture fits a width x height frame (4:3 kept).
double fittingScale(int width, int height);

// The current scale of the process (1 until someone sets another).
RenderScale& renderScale();

// A design length in pixels at the current scale, rounded to whole pixels, at least 1 for a
// positive length.
int scaledPixels(double designPixels);

// A point size or line width as the show asks GL for it, and the whole-pixel size GL
// actually draws at the design scale. GL draws non-antialiased points and lines at a whole
// pixel size: the design's 1.5-pixel fractal points come out 1 pixel wide at 800x600
// (point sizes round their ties down) and its 1.5-pixel wire lines 2 pixels wide (line
// widths round their ties up). The design's picture, and so its light, is made of the drawn
// size, so that is the size that scales.
struct GlSize {
    double asked;  // handed to GL at the design scale
    double drawn;  // whole pixels drawn at the design scale
};

// The size to hand GL at the current scale: the show's own request at s = 1, so the design
// picture stays exactly as it is, and the drawn size times s at any other scale, so a point
// or a line covers the same share of the picture and adds the same light.
float scaledSize(GlSize size);

// The design's sizes that GL rounds. The fractal's points ask for 1.5 and draw 1 pixel; the
// second scene's yellow wire letters ask for 1.5 and draw 2 pixels; its black ones draw 1.
inline constexpr GlSize kFractalPointSize{1.5, 1.0};
inline constexpr GlSize kYellowWireWidth{1.5, 2.0};
inline constexpr GlSize kBlackWireWidth{1.0, 1.0};

// The side of the square texture that holds the screen-sized main-scene picture in its
// lower-left corner: 1024 at the design size, so the picture fills the same share of it
// (800/1024 x 600/1024) at every scale and reads past its edges find the same black margin.
int screenTextureSide();

// The share of the screen texture the picture fills, across and up: 800/1024 and 600/1024
// at the design size, the same up to a rounded pixel at every other scale.
double screenShareAcross();
double screenShareUp();
