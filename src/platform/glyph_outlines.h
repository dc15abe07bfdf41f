#pragma once
// Outlines of a bold sans-serif TrueType face as plain data: for each character code, its
// closed contours flattened to polylines in em units (the em square is 1.0, no hinting),
// and its advance. Contours run with the filled side on their left (outer contours counter-
// clockwise, holes clockwise, y up), so the extruded solid's normals follow from them.

#include <string>
#include <vector>

namespace platform {

struct GlyphPoint {
    double x = 0.0;
    double y = 0.0;
};

struct GlyphOutline {
    std::vector<std::vector<GlyphPoint>> contours;  // each closed: the last point joins the first
    double advance = 0.0;                           // horizontal, em units
};

// Outlines of the character codes first .. first + count - 1 (Unicode code points; the
// face's missing-glyph shape for codes it has no glyph for). Curves are flattened to within
// maxDeviation em of the true curve. False with a reason when the face cannot be read.
bool loadGlyphOutlines(const std::string& fontFile, int first, int count, double maxDeviation,
                       std::vector<GlyphOutline>& glyphs, std::string& error);

}  // namespace platform
