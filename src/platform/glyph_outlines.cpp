/*
 * Loads a font face through FreeType and turns each requested character into closed polylines.
 * FreeType walks an outline and calls the four callbacks, which share one Flattener holding the
 * scale, the tolerance, the pen position and the contour list being filled. Each contour is then
 * rid of repeated points, reversed if needed, and dropped if too small.
 */
#include "platform/glyph_outlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// FreeType passes only control and end points, so last supplies the start of each segment.
// contours must point at the current glyph's list before decomposition, and a move must come first
// because add writes into the newest contour.
struct Flattener {
    double unitsPerEm = 1.0;
    double maxDeviation = 0.001;
    std::vector<std::vector<GlyphPoint>>* contours = nullptr;
    GlyphPoint last;

    GlyphPoint toEm(const FT_Vector* v) const { return {v->x / unitsPerEm, v->y / unitsPerEm}; }
    void add(GlyphPoint p) {
        contours->back().push_back(p);
        last = p;
    }
    // Segments for a curve whose control polygon strays dev from its chord: the error of a
    // uniform subdivision falls with the square of the segment count. The cap only keeps a
    // malformed face from asking for millions; a glyph's curves stay far below it.
    int segments(double dev) const {
        // With a tolerance of 0.001, a dev of 0.01 gives sqrt(10) = 3.16, so 4 segments. A dev of
        // 0 still gives 1, which reaches the end point.
        return static_cast<int>(std::clamp(std::ceil(std::sqrt(dev / maxDeviation)), 1.0, 1024.0));
    }
};

double distance(GlyphPoint a, GlyphPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

int moveTo(const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    f->contours->emplace_back();
    f->add(f->toEm(to));
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    f->add(f->toEm(to));
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    const GlyphPoint p0 = f->last;
    const GlyphPoint p1 = f->toEm(control);
    const GlyphPoint p2 = f->toEm(to);
    // A quadratic strays furthest from its chord at t = 0.5, by a quarter of this second
    // difference. For (0,0), (0.5,0.08), (1,0) that is 0.25 * 0.16 = 0.04, so 7 segments at a
    // tolerance of 0.001.
    const double dev = 0.25 * std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
    const int n = f->segments(dev);
    // Starts at 1 because the start point is already in the contour; i = n gives t = 1, the end
    // point.
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
        f->add({a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y});
    }
    return 0;
}

int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    const GlyphPoint p0 = f->last;
    const GlyphPoint p1 = f->toEm(control1);
    const GlyphPoint p2 = f->toEm(control2);
    const GlyphPoint p3 = f->toEm(to);
    // An upper bound: a cubic's second derivative is 6 times a blend of these two second
    // differences, and the chord error is at most an eighth of its maximum, hence 6/8 = 0.75.
    const double dev = 0.75 * std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                                       std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
    const int n = f->segments(dev);
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, s = 1 - t;
        const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        f->add({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
    return 0;
}

// Drops repeated points, including a closing point equal to the first: the contour is
// closed implicitly.
void tidy(std::vector<GlyphPoint>& contour) {
    std::vector<GlyphPoint> kept;
    for (const GlyphPoint& p : contour) {
        // Compared with the last point kept, not the last one seen, so a run of tiny steps still
        // adds a point once it has moved far enough.
        if (kept.empty() || distance(kept.back(), p) > 1e-9) kept.push_back(p);
    }
    while (kept.size() > 1 && distance(kept.front(), kept.back()) <= 1e-9) kept.pop_back();
    contour.swap(kept);
}

}  // namespace

bool loadGlyphOutlines(const std::string& fontFile, int first, int count, double maxDeviation,
                       std::vector<GlyphOutline>& glyphs, std::string& error) {
    // Entry k stands for code first + k, even if that glyph is skipped below or the face cannot be
    // read. A negative count gives an empty list.
    glyphs.assign(static_cast<size_t>(std::max(count, 0)), GlyphOutline{});
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
        error = "cannot read the font file '" + fontFile + "'";
        FT_Done_FreeType(library);
        return false;
    }
    if (!FT_IS_SCALABLE(face)) {
        error = "the font '" + fontFile + "' has no outlines";
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return false;
    }

    Flattener flattener;
    flattener.unitsPerEm = face->units_per_EM;
    flattener.maxDeviation = maxDeviation > 0 ? maxDeviation : 0.001;
    // The zeroed shift and delta make FreeType pass coordinates to the callbacks unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;

    for (int k = 0; k < count; ++k) {
        GlyphOutline& glyph = glyphs[static_cast<size_t>(k)];
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(first + k));
        // Without scaling, coordinates and metrics stay in font units, as the division by
        // unitsPerEm expects: 1024 of 2048 becomes 0.5. A glyph that fails to load keeps no
        // contours and a zero advance.
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
        // Stored apart from the contours, so a blank such as a space still moves the pen.
        glyph.advance = face->glyph->metrics.horiAdvance / flattener.unitsPerEm;

        FT_Outline& outline = face->glyph->outline;
        flattener.contours = &glyph.contours;
        FT_Outline_Decompose(&outline, &funcs, &flattener);
        // TrueType fills on the right of a contour; turn every contour so it fills on the left.
        const bool fillsRight = FT_Outline_Get_Orientation(&outline) == FT_ORIENTATION_TRUETYPE;
        // The orientation is taken once for the whole glyph; reversing all contours alike keeps
        // holes running opposite to their outer contours.
        for (auto& contour : glyph.contours) {
            tidy(contour);
            if (fillsRight) std::reverse(contour.begin(), contour.end());
        }
        // Fewer than three distinct points enclose no area.
        std::erase_if(glyph.contours, [](const std::vector<GlyphPoint>& c) { return c.size() < 3; });
    }

    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

}  // namespace platform
