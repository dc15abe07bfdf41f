#pragma once
// Calling an outline-font glyph list only where it can change a pixel.

#include "render/render_context.h"

// Calls the font's list for code, unless nothing it draws can reach the picture: its faces
// squashed to a point by the current modelview (a zero scale), or its box wholly beyond one
// plane of the view volume of the current projection x modelview. A call left out leaves
// the state the list would have left: the current normal, and the position moved by the
// advance. A code with no recorded solid is always called. True when the list was called.
bool callGlyphList(const RenderContext& ctx, int code);
