#pragma once
// The drawing blocks of the main scene, in the order renderMainScene runs them, and the
// small helpers they share. Each block takes the demo object, the render context and the
// demo time T, decides from T whether and how it draws, and sets the GL state it needs; the
// state it leaves behind is what the next block starts from.

#include <cstdint>

#include "render/draw/draw.h"
#include "render/render_context.h"

class MainDemo;

namespace scenes {

// fluid_mesh.cpp
void drawFluidSurface(MainDemo& demo, RenderContext& ctx, double T);  // 1
void drawEdgeNeedles(MainDemo& demo, RenderContext& ctx, double T);   // 2
void drawSinkingWireMesh(MainDemo& demo, RenderContext& ctx, double T);  // 3

// The heights the surface is drawn with, from the fluid image and T; they keep their values
// through the windows in which this leaves them alone. Reseeds the show's generator (the
// surface's triangles go on with its sequence).
void advanceMeshHeights(MainDemo& demo, double T);

// plants.cpp
void drawPlants(MainDemo& demo, RenderContext& ctx, double T);  // 4

// flying_letters.cpp
void drawDarkLetters(MainDemo& demo, RenderContext& ctx, double T);    // 5
void drawChromeLetters(MainDemo& demo, RenderContext& ctx, double T);  // 6

// glow_and_vines.cpp
void drawGlowDisc(MainDemo& demo, RenderContext& ctx, double T);      // 7
void drawSparkStreaks(MainDemo& demo, RenderContext& ctx, double T);  // 8

// fractal.cpp
void updateFractalMaps(MainDemo& demo, RenderContext& ctx, double T);  // 9
void drawFractalPoints(MainDemo& demo, RenderContext& ctx, double T);  // 10
void drawFractalGlow(MainDemo& demo, RenderContext& ctx, double T);    // 11

// text_strips.cpp
void drawLighteningStrips(MainDemo& demo, RenderContext& ctx, double T);  // 12
void drawAdditiveStrips(MainDemo& demo, RenderContext& ctx, double T);    // 13
void drawNamePlates(MainDemo& demo, RenderContext& ctx, double T);        // 14

// glow_and_vines.cpp
void drawVines(MainDemo& demo, RenderContext& ctx, double T);        // 15
void drawClosingWipe(MainDemo& demo, RenderContext& ctx, double T);  // 16

// The fluid image (kFluidImageSize a side, RGB; show/fluid_solver.h) lies over the mesh square
// [-2, 2]²; these read its red byte.
// Red byte at pixel (row, column); 0 when the image has not been made.
int fluidRed(const MainDemo& demo, int row, int column);
// Red byte under the scene position (x, y), clamped to the border pixels.
int fluidRedAt(const MainDemo& demo, double x, double y);

// Open interval test: lo < T < hi.
inline bool within(double T, double lo, double hi) { return lo < T && T < hi; }

}  // namespace scenes
