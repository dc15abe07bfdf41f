/*
 * Cuts closed contours into fans, strips and triangles with GLU and passes them straight on to the
 * drawing layer, with no triangle list in between. fillContoursNonZero feeds the points in, and
 * GLU answers through the callbacks, which call draw::begin, draw::vertex and draw::end. GLU holds
 * only pointers to the coordinates, so one deque, shared with tessCombine, owns them until the
 * polygon has ended.
 */
#include "render/draw/tessellator.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <deque>

#include "render/draw/draw.h"

namespace draw {

namespace {

using TessVertex = std::array<GLdouble, 3>;

// The callback type gluTessCallback takes: GLU headers give it different names (or none), so
// it is read off the function's own declaration.
template <typename Result, typename Tess, typename Which, typename Callback>
Callback callbackParameter(Result (*)(Tess, Which, Callback));
using TessCallback = decltype(callbackParameter(&gluTessCallback));

// GL_TRIANGLES is what remains for the default: GLU gives line loops only when boundary-only
// output is asked for.
Primitive primitiveOf(GLenum mode) {
    switch (mode) {
    case GL_TRIANGLE_FAN: return Primitive::TriangleFan;
    case GL_TRIANGLE_STRIP: return Primitive::TriangleStrip;
    default: return Primitive::Triangles;
    }
}

// data is either the last argument of gluTessVertex or the pointer tessCombine wrote to out; both
// lead to three doubles. Narrowing to float waits until here, so GLU works in double.
void tessVertex(void* data) {
    const auto* v = static_cast<const GLdouble*>(data);
    vertex(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}
void tessBegin(GLenum mode) { begin(primitiveOf(mode)); }
void tessEnd() { end(); }
void tessError(GLenum) {}

// Crossing points that the tessellator creates live until the polygon is finished.
void tessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user) {
    // user is the deque given to gluTessBeginPolygon; only the _DATA form of the callback receives
    // it.
    auto* store = static_cast<std::deque<TessVertex>*>(user);
    store->push_back({coords[0], coords[1], coords[2]});
    *out = store->back().data();
}

}  // namespace

void fillContoursNonZero(const std::vector<std::vector<ContourPoint>>& contours, double z, double normalZ) {
    GLUtesselator* tess = gluNewTess();
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<TessCallback>(tessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<TessCallback>(tessVertex));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<TessCallback>(tessEnd));
    gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<TessCallback>(tessError));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(tessCombine));
    std::deque<TessVertex> vertices;  // addresses stay valid while the polygon is tessellated
    // The sign of normalZ decides the winding of the output: triangles run counter-clockwise as
    // seen from that side.
    gluTessNormal(tess, 0, 0, normalZ);
    gluTessBeginPolygon(tess, &vertices);
    for (const auto& contour : contours) {
        gluTessBeginContour(tess);
        for (const ContourPoint& p : contour) {
            vertices.push_back({p.x, p.y, z});
            // The first pointer is the position GLU reads, the second is what tessVertex gets
            // back.
            gluTessVertex(tess, vertices.back().data(), vertices.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
}

}  // namespace draw
