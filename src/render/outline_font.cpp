/*
 * Builds extruded letters as display lists, together with a record of what each glyph's list
 * draws. createOutlineFont reserves the lists; compileGlyphLists loads the outlines and captures
 * emitExtrudedGlyph's output between newList and endList. glyphSolidOf then walks the same
 * outlines without drawing. Its box, advance and last normal must keep matching what
 * emitExtrudedGlyph and emitWalls emit, so a change on one side needs the same change on the
 * other.
 */
#include "render/outline_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "render/draw/draw.h"
#include "render/draw/tessellator.h"
#include "render/render_context.h"

namespace {

// normalZ serves twice: as the lighting normal and as the side the triangles are wound for.
void fillFace(const std::vector<std::vector<draw::ContourPoint>>& contours, double z, double normalZ) {
    draw::normal(0, 0, static_cast<float>(normalZ));
    draw::fillContoursNonZero(contours, z, normalZ);
}

// One quad per contour edge. Contours keep the filled side on their left, so the outward
// normal of an edge a -> b is (dy, -dx).
void emitWalls(const platform::GlyphOutline& glyph, double depth) {
    draw::begin(draw::Primitive::Quads);
    for (const auto& contour : glyph.contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            const platform::GlyphPoint a = contour[i];
            // The modulo closes the contour: with 4 points, i = 3 joins point 3 to point 0.
            const platform::GlyphPoint b = contour[(i + 1) % contour.size()];
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double length = std::hypot(dx, dy);
            // A repeated point makes an edge without direction, and the division below would be by
            // zero.
            if (length <= 0) continue;
            const auto ax = static_cast<float>(a.x), ay = static_cast<float>(a.y);
            const auto bx = static_cast<float>(b.x), by = static_cast<float>(b.y);
            const auto back = static_cast<float>(-depth);
            // For a bottom edge (0, 0) -> (1, 0) with the filled side above it, dx = 1 and dy = 0
            // give (0, -1): down, away from the letter.
            draw::normal(static_cast<float>(dy / length), static_cast<float>(-dx / length), 0);
            // Front a, back a, back b, front b runs counter-clockwise seen from outside, in
            // agreement with the normal.
            draw::vertex(ax, ay, 0);
            draw::vertex(ax, ay, back);
            draw::vertex(bx, by, back);
            draw::vertex(bx, by, 0);
        }
    }
    draw::end();
}

}  // namespace

void emitExtrudedGlyph(const platform::GlyphOutline& glyph, double depth) {
    if (!glyph.contours.empty()) {
        std::vector<std::vector<draw::ContourPoint>> contours;
        for (const auto& contour : glyph.contours) {
            contours.emplace_back();
            for (const platform::GlyphPoint& p : contour) contours.back().push_back({p.x, p.y});
        }
        // The order front, back, walls settles which normal is current at the end; glyphSolidOf
        // counts on the walls coming last.
        fillFace(contours, 0.0, 1.0);
        fillFace(contours, -depth, -1.0);
        emitWalls(glyph, depth);
    }
    // The move is part of the list and is not undone, so lists called in a row set their letters
    // side by side.
    draw::translate(static_cast<float>(glyph.advance), 0, 0);
}

GlyphSolid glyphSolidOf(const platform::GlyphOutline& glyph, double depth) {
    GlyphSolid solid;
    solid.advance = static_cast<float>(glyph.advance);
    // With hasFaces still false, callGlyphList never looks at the box and only applies the
    // advance.
    if (glyph.contours.empty()) return solid;
    solid.hasFaces = true;
    // The faces' vertices are the outline's points (the tessellator adds only points between
    // them) at z = 0 and z = -depth, rounded to float as emitted.
    solid.box = {{1e300, 1e300, static_cast<float>(-depth)}, {-1e300, -1e300, 0.0}};
    solid.endNormal[2] = -1;  // the back face's, unless a wall follows
    for (const auto& contour : glyph.contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            const platform::GlyphPoint a = contour[i];
            const platform::GlyphPoint b = contour[(i + 1) % contour.size()];
            // Both the double and its float rounding enter the box: 0.1 becomes about 0.1000000015
            // as a float, so a maximum taken from the double alone would lie just inside the
            // vertex drawn.
            for (const double x : {a.x, static_cast<double>(static_cast<float>(a.x))}) {
                // The box starts inside out at 1e300 and -1e300, so the first point replaces both
                // ends.
                solid.box.min[0] = std::min(solid.box.min[0], x);
                solid.box.max[0] = std::max(solid.box.max[0], x);
            }
            for (const double y : {a.y, static_cast<double>(static_cast<float>(a.y))}) {
                solid.box.min[1] = std::min(solid.box.min[1], y);
                solid.box.max[1] = std::max(solid.box.max[1], y);
            }
            // The same normal emitWalls gives the edge a -> b.
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double length = std::hypot(dx, dy);
            // Skipped as in emitWalls, so the normal of the last edge with a length stays.
            if (length <= 0) continue;
            solid.endNormal[0] = static_cast<float>(dy / length);
            solid.endNormal[1] = static_cast<float>(-dx / length);
            solid.endNormal[2] = 0;
        }
    }
    return solid;
}

std::vector<GlyphSolid> compileGlyphLists(draw::Name listBase, double flatness) {
    std::vector<platform::GlyphOutline> glyphs;
    std::string error;
    // Without the face the lists stay empty and letters draw nothing; the rest of the show runs.
    if (!platform::loadGlyphOutlines(kFontFile, 0, kFontGlyphCount, flatness, glyphs, error)) {
        std::fprintf(stderr, "halvex3: %s; the show's letters are left out\n", error.c_str());
        // Whatever a failed load left behind is dropped, so no list gets content and no solid is
        // returned.
        glyphs.clear();
    }
    // Every code gets a defined list; one at or past glyphs.size() goes from newList straight to
    // endList.
    for (int code = 0; code < kFontListCount; ++code) {
        draw::newList(listBase + static_cast<draw::Name>(code));
        if (code < static_cast<int>(glyphs.size()))
            emitExtrudedGlyph(glyphs[static_cast<size_t>(code)], kFontExtrusion);
        draw::endList();
    }
    std::vector<GlyphSolid> solids;
    // Solids are pushed in code order, so index i describes list listBase + i, which callGlyphList
    // relies on.
    for (const platform::GlyphOutline& glyph : glyphs) solids.push_back(glyphSolidOf(glyph, kFontExtrusion));
    return solids;
}

void RenderContext::createOutlineFont() {
    fontListBase = draw::genLists(kFontListCount);
    fontSolids = compileGlyphLists(fontListBase, kFontFlatness);
}
