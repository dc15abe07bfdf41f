#pragma once
// Extruded glyph solids as display-list content.

#include "platform/glyph_outlines.h"

// The face the letters are cut from (DejaVu Sans Bold), relative to the data folder: the
// program ships the file, so every machine draws the same glyphs.
inline constexpr const char* kFontFile = "fonts/DejaVuSans-Bold.ttf";
inline constexpr int kFontListCount = 256;
inline constexpr int kFontGlyphCount = 123;  // codes 0 .. 122 hold glyphs; 123 .. 255 stay empty
inline constexpr double kFontExtrusion = 0.2;

// Emits the solid of one glyph (front face at z = 0 facing +z, back face at z = -depth,
// side walls with outward normals) and moves the current position by the advance. Both
// faces are filled by GLU's tessellator with the non-zero winding rule.
void emitExtrudedGlyph(const platform::GlyphOutline& glyph, double depth);
