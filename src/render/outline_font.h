#pragma once
// Extruded glyph solids as display-list content.

#include <vector>

#include "platform/glyph_outlines.h"
#include "render/draw/draw.h"
#include "render/glyph_solid.h"

// The face the letters are cut from (DejaVu Sans Bold), relative to the data folder: the
// program ships the file, so every machine draws the same glyphs.
inline constexpr const char* kFontFile = "fonts/DejaVuSans-Bold.ttf";
inline constexpr int kFontListCount = 256;
inline constexpr int kFontGlyphCount = 123;  // codes 0 .. 122 hold glyphs; 123 .. 255 stay empty
inline constexpr double kFontExtrusion = 0.2;

// Curves are flattened this close to the true outline, in em units, so that no facet shows
// at the largest picture a capture makes: 7680x4320 supersampled 4 times draws a picture
// 17280 pixels high, 28.8 times the design's 600. The nearest letters seen whole span at
// most the picture's height to the em, 600 design pixels, so 1/40000 em is at most 0.43
// pixel there (and a hundredth of a pixel at the design size).
inline constexpr double kFontFlatness = 1.0 / 40000;

// Emits the solid of one glyph (front face at z = 0 facing +z, back face at z = -depth,
// side walls with outward normals) and moves the current position by the advance. Both
// faces are filled by the drawing layer's tessellator with the non-zero winding rule.
void emitExtrudedGlyph(const platform::GlyphOutline& glyph, double depth);

// What emitExtrudedGlyph(glyph, depth) draws: its extent, advance and last normal.
GlyphSolid glyphSolidOf(const platform::GlyphOutline& glyph, double depth);

// Fills the kFontListCount lists from listBase with the glyphs of kFontFile (relative to the
// current folder), their curves flattened to within flatness em. Returns the solids of the
// codes that hold glyphs (none when the face cannot be read).
std::vector<GlyphSolid> compileGlyphLists(draw::Name listBase, double flatness);
