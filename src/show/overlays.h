#pragma once
// The last layers of every frame, drawn on the window over the composed picture: the
// jittering film grain, the logo imprint of the first big transition, and the black bars
// that open and close the show. Each sets up its own camera and blending.

struct RenderContext;

// Film grain: slot 90000 tiled over the view, additively at clamp01(alpha), jittered and
// turned by three draws of the show's generator.
void drawFilmOverlay(const double& alpha, const double& scale, RenderContext& ctx);

// Strength s of the logo imprint at T (0 outside 31.7 .. about 38.8).
double logoStrength(double T);
// Offset e of the two bars: the eyelid opening (T < 6) and the closing (T > 192.8).
double openingBarOffset(double T);
double closingBarOffset(double T);

void drawLogo(RenderContext& ctx, int textureBase, double T);
void drawOpeningBars(double T);
void drawClosingBars(double T);

// In order: reseed from T, film grain, scissor off, logo, opening and closing bars.
void drawOverlays(RenderContext& ctx, int textureBase, double warpTimer, double T);
