#pragma once
// How the shader drawing turns GL 1.x primitives into what OpenGL 3.3 core and OpenGL ES 3.0
// draw: quads and quad strips as triangles split as GL's rasteriser splits them, polygon line
// mode as the edges of each polygon, points and wide lines as the corners of quads that the
// vertex stage grows in window coordinates. Flat shading takes each polygon's colour and normal
// from the vertex GL takes them from, so every vertex of the polygon lights alike.

#include <vector>

#include "render/draw/draw.h"

namespace draw {

// A vertex with the current attributes it was given with.
struct ShaderVertex {
    float position[3] = {0, 0, 0};
    float color[4] = {1, 1, 1, 1};
    float normal[3] = {0, 0, 1};
    float texCoord[2] = {0, 0};
};

// What goes to the GPU: the vertex, the far end of its line (wide lines) and its corner
// (points and wide lines, each component -1 or +1).
struct StreamVertex {
    ShaderVertex vertex;
    float other[3] = {0, 0, 0};
    float corner[2] = {0, 0};
};

// One polygon of a primitive: its vertices in GL's order (3 or 4), and the vertex whose
// colour and normal flat shading uses.
struct Polygon {
    int count = 0;
    int vertices[4] = {0, 0, 0, 0};
    int provoking = 0;
};

// The polygons of a filled primitive (none for points), in drawing order, into out (emptied first).
void polygonsOf(Primitive primitive, int vertexCount, std::vector<Polygon>& out);
std::vector<Polygon> polygonsOf(Primitive primitive, int vertexCount);

// Which diagonal a quad (a, b, c, d) is cut along: a-c gives (a, b, c) and (a, c, d); b-d
// gives (a, b, d) and (b, c, d).
enum class QuadDiagonal { FirstToThird, SecondToFourth };

// Triangles of polygons, three stream vertices each, quads cut along the diagonal given. With
// flat set, every vertex of a polygon carries the provoking vertex's colour and normal.
void appendTriangles(const std::vector<ShaderVertex>& vertices, const std::vector<Polygon>& polygons, bool flat,
                     QuadDiagonal diagonal, std::vector<StreamVertex>& out);
// The edges of the polygons (the outline of a quad, not its diagonal), two stream vertices each.
void appendEdges(const std::vector<ShaderVertex>& vertices, const std::vector<Polygon>& polygons, bool flat,
                 std::vector<StreamVertex>& out);
// Each line (pairs of stream vertices) as two triangles for the vertex stage to widen.
void appendWideLines(const std::vector<StreamVertex>& lines, std::vector<StreamVertex>& out);
// Each point as two triangles for the vertex stage to grow.
void appendPoints(const std::vector<ShaderVertex>& vertices, std::vector<StreamVertex>& out);
// Each point as one vertex, for points drawn as points.
void appendSinglePoints(const std::vector<ShaderVertex>& vertices, std::vector<StreamVertex>& out);

// The whole-pixel size GL draws a non-antialiased point or line of the asked size at: points
// round ties down, lines round ties up, and neither is thinner than one pixel.
float drawnPointSize(float asked);
float drawnLineWidth(float asked);

}  // namespace draw
