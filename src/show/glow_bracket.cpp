/*
 * Runs the redraws of three feedback textures from two starting contents, by exchanging texture
 * names in the slot table so that one piece of drawing code serves both runs. The upper textures
 * have to be made before a square is opened, since opening uploads into them. A redraw made while
 * an UpperGlowRun lives then lands in the bracket's textures, one made without it in the slots'
 * own. The pixels kept from both runs are compared at the end.
 */
#include "show/glow_bracket.h"

#include <utility>

#include "math/billboard.h"
#include "render/render_context.h"
#include "render/texture_slot.h"

namespace {

constexpr std::array<int, kGlowSquareCount> kSlots = {51, 52, 252};
constexpr std::array<int, kGlowSquareCount> kSides = {256, 128, 128};

// Returns a reference so that callers can exchange the name itself. Slots below kAbsoluteSlotStart
// count from textureSlotBase, the others index the table directly.
draw::Name& slotEntry(RenderContext& ctx, int slot) {
    return ctx.textureSlots[slot < kAbsoluteSlotStart ? slot + ctx.textureSlotBase : slot];
}

// The kept pixels match the upload, so a square opened but never redrawn still compares by its
// starting values.
void fill(draw::Name texture, int side, uint8_t value, std::vector<uint8_t>& pixels) {
    pixels.assign(static_cast<size_t>(side) * side * 3, value);
    uploadImage(texture, side, side, pixels.data());
}

}  // namespace

int glowSquareSlot(GlowSquare square) { return kSlots[static_cast<int>(square)]; }
int glowSquareSide(GlowSquare square) { return kSides[static_cast<int>(square)]; }

void prepareGlowBracket(GlowBracket& bracket) {
    for (draw::Name& upper : bracket.upper) {
        if (upper) continue;
        draw::genTextures(1, &upper);
        draw::bindTexture(upper);
        // GL's default minifying filter reads mipmap levels; linear filtering needs just the one
        // image.
        draw::texParameter(draw::TexParam::MinFilter, draw::TexValue::Linear);
        draw::texParameter(draw::TexParam::MagFilter, draw::TexValue::Linear);
    }
}

void openGlowSquare(RenderContext& ctx, int textureBase, GlowBracket& bracket, GlowSquare square, bool knownBlack) {
    const int s = static_cast<int>(square);
    fill(slotEntry(ctx, textureBase + kSlots[s]), kSides[s], 0, bracket.lowerPixels[s]);
    fill(bracket.upper[s], kSides[s], knownBlack ? 0 : 255, bracket.upperPixels[s]);
}

void clearGlowSquares(RenderContext& ctx, int textureBase) {
    std::vector<uint8_t> black;
    for (int s = 0; s < kGlowSquareCount; ++s) fill(slotEntry(ctx, textureBase + kSlots[s]), kSides[s], 0, black);
}

void closeGlowBracket(GlowBracket& bracket) {
    draw::deleteTextures(kGlowSquareCount, bracket.upper.data());
    // Zeroed names let prepareGlowBracket make new textures later.
    bracket.upper = {};
}

// Squares never opened in a fresh bracket are empty on both sides and count as equal.
bool glowBracketMet(const GlowBracket& bracket) { return bracket.lowerPixels == bracket.upperPixels; }

UpperGlowRun::UpperGlowRun(RenderContext& ctx, int textureBase, GlowBracket& bracket)
    : ctx_(ctx), textureBase_(textureBase), bracket_(bracket) {
    swapNames();
}

UpperGlowRun::~UpperGlowRun() { swapNames(); }

// The exchange undoes itself, so constructor and destructor share it; a second guard alive on the
// same bracket would undo the first. All three squares change together because the redraw of slot
// 52 can read slot 51.
void UpperGlowRun::swapNames() {
    for (int s = 0; s < kGlowSquareCount; ++s) std::swap(slotEntry(ctx_, textureBase_ + kSlots[s]), bracket_.upper[s]);
}
