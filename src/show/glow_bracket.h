#pragma once
// Proof that a seek's glow squares hold what a run from the start holds.
//
// The three glow squares that are fed back into themselves (slots 51, 52 and 252) remember
// every frame that redrew them, if only by one level of 8-bit rounding: where the picture
// stands still, round(0.77 s + 0.23 d) gives back both d and d + 1. No fixed number of
// redraws settles them, but their redraw is monotone in the old content (the old square is
// drawn with non-negative filter weights, blended at a fixed opacity, rounded, blurred with
// non-negative weights). So a seek redraws each square twice over its warm-up, once from
// black and once from white: any history lies between the two, and where they come out
// equal, the square is what every history gives, that of a run from the start included.

#include <array>
#include <cstdint>
#include <vector>

#include "render/draw/draw.h"

struct RenderContext;

enum class GlowSquare { SceneIntermediate, Scene, Sequence };  // slots 51, 52, 252
inline constexpr int kGlowSquareCount = 3;

struct GlowBracket {
    // The textures that run each square's redraws from above; the show's own slots run them
    // from below.
    std::array<draw::Name, kGlowSquareCount> upper{};
    // Each run's last content, as the redraws read it back.
    std::array<std::vector<uint8_t>, kGlowSquareCount> lowerPixels;
    std::array<std::vector<uint8_t>, kGlowSquareCount> upperPixels;
};

int glowSquareSlot(GlowSquare square);
int glowSquareSide(GlowSquare square);

// Makes the upper run's textures (once; they are kept until closeGlowBracket).
void prepareGlowBracket(GlowBracket& bracket);
// Starts both runs of one square: the show's own square black, the upper run's white, or
// black as well when the square is known to hold black (no redraw since the show began).
void openGlowSquare(RenderContext& ctx, int textureBase, GlowBracket& bracket, GlowSquare square, bool knownBlack);
// Sets the show's three squares to black, as they are when the show begins.
void clearGlowSquares(RenderContext& ctx, int textureBase);
// Frees the upper run's textures.
void closeGlowBracket(GlowBracket& bracket);
// True when both runs of every square ended equal.
bool glowBracketMet(const GlowBracket& bracket);

// While one lives, the slots of the three squares name the upper run's textures, so the
// show's own redraw code redraws those.
class UpperGlowRun {
public:
    UpperGlowRun(RenderContext& ctx, int textureBase, GlowBracket& bracket);
    ~UpperGlowRun();
    UpperGlowRun(const UpperGlowRun&) = delete;
    UpperGlowRun& operator=(const UpperGlowRun&) = delete;

private:
    void swapNames();
    RenderContext& ctx_;
    int textureBase_;
    GlowBracket& bracket_;
};
