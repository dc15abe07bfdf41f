#pragma once
// Quads whose corners need not lie in one plane (strips laid over a height field, rows
// pushed in depth, ribbons that twist along a curve), drawn as two explicit triangles. GL
// leaves the split of such a quad to the driver, which may even change it with what was
// drawn before; drawn as triangles, every backend and every driver draws the same surface.
//
// The split is always along the diagonal that ends at the quad's last vertex as GL receives
// it (the fourth corner of a quad, the second vertex of a strip's next pair), and each
// triangle is sent ending at that vertex: GL's flat shading gives a whole quad the colour of
// its last vertex, and so both triangles get it as their own last (provoking) vertex. It is
// also the split the show's frames were drawn with so far where the driver did not vary.
// Both triangles keep the quad's winding, so culling sees the quad's face.

#include "render/draw/draw.h"

namespace draw {

// One corner: its position, texture coordinate and, when coloured, the current colour it
// sets (otherwise the current colour at the call is kept, as with GL's own attributes).
struct QuadCorner {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float s = 0.0f, t = 0.0f;
    bool coloured = false;
    float r = 1.0f, g = 1.0f, b = 1.0f;
};

inline void emitQuadCorner(const QuadCorner& corner) {
    if (corner.coloured) color(corner.r, corner.g, corner.b);
    texCoord(corner.s, corner.t);
    vertex(corner.x, corner.y, corner.z);
}

// The two triangles a b d and b c d of quad a b c d (corners in boundary order, as GL_QUADS
// takes them), inside an open Primitive::Triangles list.
inline void quadAsTriangles(const QuadCorner& a, const QuadCorner& b, const QuadCorner& c, const QuadCorner& d) {
    emitQuadCorner(a);
    emitQuadCorner(b);
    emitQuadCorner(d);
    emitQuadCorner(b);
    emitQuadCorner(c);
    emitQuadCorner(d);
}

// A quad strip as triangles: add() takes the strip's vertices two at a time (as GL_QUAD_STRIP
// would, first then second of each pair); from the second pair on, each pair closes one quad,
// whose boundary runs first(k), second(k), second(k + 1), first(k + 1) and whose last vertex
// is second(k + 1): triangles first(k + 1) first(k) second(k + 1) and first(k) second(k)
// second(k + 1), each ending at that vertex.
class QuadStripAsTriangles {
public:
    void add(const QuadCorner& first, const QuadCorner& second) {
        if (havePair_) {
            emitQuadCorner(first);
            emitQuadCorner(first_);
            emitQuadCorner(second);
            emitQuadCorner(first_);
            emitQuadCorner(second_);
            emitQuadCorner(second);
        }
        first_ = first;
        second_ = second;
        havePair_ = true;
    }

private:
    QuadCorner first_, second_;
    bool havePair_ = false;
};

}  // namespace draw
