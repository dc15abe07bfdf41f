/*
 * Turns a primitive's vertex sequence into polygons of vertex indices, and those into plain vertex
 * streams of triangles or edges. The polygon step fixes corner order and the provoking vertex, and
 * the append functions rely on both without checking indices against the vertex list. Wide lines
 * take vertices in pairs, the layout the edge step emits. The append functions add to the end of
 * their output, so several calls can share one stream.
 */
#include "render/draw/shader_geometry.h"

#include <algorithm>
#include <cmath>

namespace draw {

std::vector<Polygon> polygonsOf(Primitive primitive, int n) {
    std::vector<Polygon> polygons;
    polygonsOf(primitive, n, polygons);
    return polygons;
}

// Clears the caller's vector first, so it can be reused between calls. Trailing vertices that
// don't complete a polygon are dropped: 7 vertices as Quads give one quad.
void polygonsOf(Primitive primitive, int n, std::vector<Polygon>& polygons) {
    polygons.clear();
    auto triangle = [&polygons](int a, int b, int c, int provoking) {
        polygons.push_back(Polygon{3, {a, b, c, 0}, provoking});
    };
    switch (primitive) {
    case Primitive::Points:
        break;
    case Primitive::Triangles:
        for (int i = 0; i + 2 < n; i += 3) triangle(i, i + 1, i + 2, i + 2);
        break;
    case Primitive::TriangleStrip:
        // Every other triangle is taken in the order that keeps the strip's facing.
        for (int i = 0; i + 2 < n; ++i) {
            if (i % 2 == 0) {
                triangle(i, i + 1, i + 2, i + 2);
            } else {
                // Vertices 0 to 3 give 0,1,2 and then 2,1,3; the provoking vertex stays the
                // newest, i + 2, despite the swap.
                triangle(i + 1, i, i + 2, i + 2);
            }
        }
        break;
    case Primitive::TriangleFan:
        for (int i = 1; i + 1 < n; ++i) triangle(0, i, i + 1, i + 1);
        break;
    case Primitive::Quads:
        for (int i = 0; i + 3 < n; i += 4) polygons.push_back(Polygon{4, {i, i + 1, i + 2, i + 3}, i + 3});
        break;
    case Primitive::QuadStrip:
        // The last two indices are swapped to walk round the outline; 0,1,2,3 would cross itself.
        // Six vertices give 0,1,3,2 and 2,3,5,4.
        for (int i = 0; i + 3 < n; i += 2) polygons.push_back(Polygon{4, {i, i + 1, i + 3, i + 2}, i + 3});
        break;
    }
}

namespace {

// With flat shading, colour and normal come from the provoking vertex, while everything else stays
// the corner's own.
StreamVertex streamed(const std::vector<ShaderVertex>& vertices, int index, int provoking, bool flat) {
    StreamVertex s;
    s.vertex = vertices[static_cast<std::size_t>(index)];
    if (flat) {
        const ShaderVertex& p = vertices[static_cast<std::size_t>(provoking)];
        std::copy(p.color, p.color + 4, s.vertex.color);
        std::copy(p.normal, p.normal + 3, s.vertex.normal);
    }
    return s;
}

}  // namespace

void appendTriangles(const std::vector<ShaderVertex>& vertices, const std::vector<Polygon>& polygons, bool flat,
                     QuadDiagonal diagonal, std::vector<StreamVertex>& out) {
    for (const Polygon& p : polygons) {
        auto put = [&](int corner) { out.push_back(streamed(vertices, p.vertices[corner], p.provoking, flat)); };
        if (p.count == 3) {
            put(0), put(1), put(2);
        } else if (diagonal == QuadDiagonal::FirstToThird) {
            put(0), put(1), put(2);
            put(0), put(2), put(3);
        } else {
            // Splits along the second-to-fourth diagonal, keeping the winding of the other split.
            // Both halves share the quad's provoking vertex, so a flat quad has one colour.
            put(0), put(1), put(3);
            put(1), put(2), put(3);
        }
    }
}

void appendEdges(const std::vector<ShaderVertex>& vertices, const std::vector<Polygon>& polygons, bool flat,
                 std::vector<StreamVertex>& out) {
    for (const Polygon& p : polygons) {
        for (int e = 0; e < p.count; ++e) {
            out.push_back(streamed(vertices, p.vertices[e], p.provoking, flat));
            // The modulo closes the outline: a quad's last edge runs from corner 3 to 0.
            out.push_back(streamed(vertices, p.vertices[(e + 1) % p.count], p.provoking, flat));
        }
    }
}

void appendWideLines(const std::vector<StreamVertex>& lines, std::vector<StreamVertex>& out) {
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        StreamVertex a = lines[i];
        StreamVertex b = lines[i + 1];
        // Each end carries the other's position, so a single vertex is enough to know the line's
        // direction.
        std::copy(b.vertex.position, b.vertex.position + 3, a.other);
        std::copy(a.vertex.position, a.vertex.position + 3, b.other);
        auto corner = [](StreamVertex v, float side) {
            v.corner[0] = side;
            return v;
        };
        // The parallelogram's corners in order: first end below and above, far end above and below.
        out.push_back(corner(a, -1)), out.push_back(corner(a, 1)), out.push_back(corner(b, 1));
        out.push_back(corner(a, -1)), out.push_back(corner(b, 1)), out.push_back(corner(b, -1));
    }
}

void appendPoints(const std::vector<ShaderVertex>& vertices, std::vector<StreamVertex>& out) {
    // Two triangles with the same winding, sharing the diagonal from (-1,-1) to (1,1).
    static const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const ShaderVertex& v : vertices) {
        for (const auto& c : corners) {
            StreamVertex s;
            s.vertex = v;
            s.corner[0] = c[0];
            s.corner[1] = c[1];
            out.push_back(s);
        }
    }
}

void appendSinglePoints(const std::vector<ShaderVertex>& vertices, std::vector<StreamVertex>& out) {
    for (const ShaderVertex& v : vertices) {
        StreamVertex s;
        s.vertex = v;
        out.push_back(s);
    }
}

// Halves round down here, but up for line widths: 2.5 gives a point size of 2 and a line width of
// 3. Neither falls below 1.
float drawnPointSize(float asked) { return std::max(1.0f, std::ceil(asked - 0.5f)); }
float drawnLineWidth(float asked) { return std::max(1.0f, std::floor(asked + 0.5f)); }

}  // namespace draw
