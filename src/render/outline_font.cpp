#include "render/outline_font.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>

#include "render/render_context.h"

namespace {

using TessVertex = std::array<GLdouble, 3>;

// The callback type gluTessCallback takes: GLU headers give it different names (or none), so
// it is read off the function's own declaration.
template <typename Result, typename Tess, typename Which, typename Callback>
Callback callbackParameter(Result (*)(Tess, Which, Callback));
using TessCallback = decltype(callbackParameter(&gluTessCallback));

void tessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
void tessBegin(GLenum mode) { glBegin(mode); }
void tessEnd() { glEnd(); }
void tessError(GLenum) {}

// Crossing points that the tessellator creates live until the face is finished.
void tessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user) {
    auto* store = static_cast<std::deque<TessVertex>*>(user);
    store->push_back({coords[0], coords[1], coords[2]});
    *out = store->back().data();
}

void fillFace(GLUtesselator* tess, const platform::GlyphOutline& glyph, double z, double normalZ) {
    std::deque<TessVertex> vertices;  // addresses stay valid while the face is tessellated
    glNormal3d(0, 0, normalZ);
    gluTessNormal(tess, 0, 0, normalZ);
    gluTessBeginPolygon(tess, &vertices);
    for (const auto& contour : glyph.contours) {
        gluTessBeginContour(tess);
        for (const platform::GlyphPoint& p : contour) {
            vertices.push_back({p.x, p.y, z});
            gluTessVertex(tess, vertices.back().data(), vertices.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
}

// One quad per contour edge. Contours keep the filled side on their left, so the outward
// normal of an edge a -> b is (dy, -dx).
void emitWalls(const platform::GlyphOutline& glyph, double depth) {
    glBegin(GL_QUADS);
    for (const auto& contour : glyph.contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            const platform::GlyphPoint a = contour[i];
            const platform::GlyphPoint b = contour[(i + 1) % contour.size()];
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double length = std::hypot(dx, dy);
            if (length <= 0) continue;
            glNormal3d(dy / length, -dx / length, 0);
            glVertex3d(a.x, a.y, 0);
            glVertex3d(a.x, a.y, -depth);
            glVertex3d(b.x, b.y, -depth);
            glVertex3d(b.x, b.y, 0);
        }
    }
    glEnd();
}

}  // namespace

void emitExtrudedGlyph(const platform::GlyphOutline& glyph, double depth) {
    if (!glyph.contours.empty()) {
        GLUtesselator* tess = gluNewTess();
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<TessCallback>(tessBegin));
        gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<TessCallback>(tessVertex));
        gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<TessCallback>(tessEnd));
        gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<TessCallback>(tessError));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(tessCombine));
        fillFace(tess, glyph, 0.0, 1.0);
        fillFace(tess, glyph, -depth, -1.0);
        gluDeleteTess(tess);
        emitWalls(glyph, depth);
    }
    glTranslated(glyph.advance, 0, 0);
}

void compileGlyphLists(GLuint listBase, double flatness) {
    std::vector<platform::GlyphOutline> glyphs;
    std::string error;
    // Without the face the lists stay empty and letters draw nothing; the rest of the show runs.
    if (!platform::loadGlyphOutlines(kFontFile, 0, kFontGlyphCount, flatness, glyphs, error)) {
        std::fprintf(stderr, "halvex3: %s; the show's letters are left out\n", error.c_str());
        glyphs.clear();
    }
    for (int code = 0; code < kFontListCount; ++code) {
        glNewList(listBase + static_cast<GLuint>(code), GL_COMPILE);
        if (code < static_cast<int>(glyphs.size())) emitExtrudedGlyph(glyphs[static_cast<size_t>(code)], kFontExtrusion);
        glEndList();
    }
}

void RenderContext::createOutlineFont() {
    fontListBase = glGenLists(kFontListCount);
    compileGlyphLists(fontListBase, kFontFlatness);
}
