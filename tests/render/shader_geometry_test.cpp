// The shader backend's CPU side: GL's matrix operations, and primitives turned into the
// triangles, edges and grown points it streams. Expected values are worked out by hand from
// GL's definitions.

#include <gtest/gtest.h>

#include <cmath>

#include "render/draw/shader_geometry.h"
#include "render/draw/shader_matrix.h"

namespace {

using namespace draw;

std::array<float, 4> apply(const Matrix4f& m, float x, float y, float z) { return transformPoint(m, {x, y, z, 1.0f}); }

TEST(ShaderMatrix, TranslateRotateScaleComposeAsGlDoes) {
    // M = T(1, 2, 3) * Rz(90) * S(2, 2, 2): (1, 0, 0) -> (2, 0, 0) -> (0, 2, 0) -> (1, 4, 3).
    Matrix4f m = translated(identityMatrix(), 1, 2, 3);
    m = rotated(m, 90, 0, 0, 1);
    m = scaled(m, 2, 2, 2);
    const auto p = apply(m, 1, 0, 0);
    EXPECT_NEAR(p[0], 1.0f, 1e-6f);
    EXPECT_NEAR(p[1], 4.0f, 1e-6f);
    EXPECT_NEAR(p[2], 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p[3], 1.0f);
    // An axis that is not of unit length is normalised: 180 degrees about (0, 0, 5) turns x to -x.
    const auto q = apply(rotated(identityMatrix(), 180, 0, 0, 5), 1, 0, 0);
    EXPECT_NEAR(q[0], -1.0f, 1e-6f);
    EXPECT_NEAR(q[1], 0.0f, 1e-6f);
}

TEST(ShaderMatrix, PerspectiveIsGluPerspective) {
    // fovy 90, aspect 2, near 1, far 3: cot(45) = 1, so x / 2, y, z' = -(3+1)/2 z - 2*3*1/2, w = -z.
    const Matrix4f p = perspectiveApplied(identityMatrix(), 90.0, 2.0, 1.0, 3.0);
    const auto c = apply(p, 1, 1, -1);
    EXPECT_NEAR(c[0], 0.5f, 1e-6f);
    EXPECT_NEAR(c[1], 1.0f, 1e-6f);
    EXPECT_NEAR(c[2], -1.0f, 1e-6f);  // 2 - 3: the near plane maps to -w
    EXPECT_NEAR(c[3], 1.0f, 1e-6f);
    // A zero depth range makes no matrix.
    EXPECT_EQ(perspectiveApplied(identityMatrix(), 90.0, 2.0, 1.0, 1.0), identityMatrix());
}

TEST(ShaderMatrix, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ) {
    // Eye at (0, 0, 5) looking at the origin with y up: the origin lands at (0, 0, -5);
    // from (5, 0, 0) looking at the origin, the right-hand side is forward x up = (-1,0,0) x
    // (0,1,0) = (0, 0, -1), so +z lies to the left: eye x = -1.
    const auto a = apply(lookAtApplied(identityMatrix(), 0, 0, 5, 0, 0, 0, 0, 1, 0), 0, 0, 0);
    EXPECT_NEAR(a[2], -5.0f, 1e-6f);
    const auto b = apply(lookAtApplied(identityMatrix(), 5, 0, 0, 0, 0, 0, 0, 1, 0), 0, 0, 1);
    EXPECT_NEAR(b[0], -1.0f, 1e-6f);
    EXPECT_NEAR(b[1], 0.0f, 1e-6f);
    EXPECT_NEAR(b[2], -5.0f, 1e-6f);
}

TEST(ShaderMatrix, NormalMatrixIsTheInverseTranspose) {
    // Scaling x by 2 scales normals' x by 1/2, so they stay perpendicular to the surface.
    const Matrix3f n = normalMatrix(scaled(identityMatrix(), 2, 1, 1));
    EXPECT_FLOAT_EQ(n[0], 0.5f);
    EXPECT_FLOAT_EQ(n[4], 1.0f);
    EXPECT_FLOAT_EQ(n[8], 1.0f);
}

TEST(ShaderGeometry, PolygonsAndTheirProvokingVertices) {
    struct Case {
        Primitive primitive;
        int vertices;
        std::vector<std::vector<int>> polygons;  // vertices, then the provoking one last
    };
    const Case cases[] = {
        {Primitive::Triangles, 7, {{0, 1, 2, 2}, {3, 4, 5, 5}}},
        {Primitive::TriangleStrip, 5, {{0, 1, 2, 2}, {2, 1, 3, 3}, {2, 3, 4, 4}}},
        {Primitive::TriangleFan, 5, {{0, 1, 2, 2}, {0, 2, 3, 3}, {0, 3, 4, 4}}},
        {Primitive::Quads, 9, {{0, 1, 2, 3, 3}, {4, 5, 6, 7, 7}}},
        {Primitive::QuadStrip, 7, {{0, 1, 3, 2, 3}, {2, 3, 5, 4, 5}}},
        {Primitive::Points, 4, {}},
    };
    for (const Case& c : cases) {
        const std::vector<Polygon> polygons = polygonsOf(c.primitive, c.vertices);
        ASSERT_EQ(polygons.size(), c.polygons.size()) << static_cast<int>(c.primitive);
        for (size_t i = 0; i < polygons.size(); ++i) {
            const std::vector<int>& want = c.polygons[i];
            ASSERT_EQ(polygons[i].count, static_cast<int>(want.size()) - 1);
            for (int k = 0; k < polygons[i].count; ++k) EXPECT_EQ(polygons[i].vertices[k], want[static_cast<size_t>(k)]);
            EXPECT_EQ(polygons[i].provoking, want.back());
        }
    }
}

std::vector<ShaderVertex> numbered(int n) {
    std::vector<ShaderVertex> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        v[static_cast<size_t>(i)].position[0] = static_cast<float>(i);
        v[static_cast<size_t>(i)].color[0] = 0.1f * static_cast<float>(i);
        v[static_cast<size_t>(i)].normal[0] = static_cast<float>(i);
    }
    return v;
}

std::vector<int> order(const std::vector<StreamVertex>& stream) {
    std::vector<int> o;
    for (const StreamVertex& s : stream) o.push_back(static_cast<int>(s.vertex.position[0]));
    return o;
}

TEST(ShaderGeometry, QuadsAreCutAlongTheDiagonalAsked) {
    const std::vector<ShaderVertex> v = numbered(4);
    const std::vector<Polygon> quad = polygonsOf(Primitive::Quads, 4);
    std::vector<StreamVertex> ac, bd;
    appendTriangles(v, quad, false, QuadDiagonal::FirstToThird, ac);
    appendTriangles(v, quad, false, QuadDiagonal::SecondToFourth, bd);
    EXPECT_EQ(order(ac), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(order(bd), (std::vector<int>{0, 1, 3, 1, 2, 3}));
}

TEST(ShaderGeometry, FlatShadingGivesEveryVertexTheProvokingColourAndNormal) {
    const std::vector<ShaderVertex> v = numbered(6);
    std::vector<StreamVertex> out;
    appendTriangles(v, polygonsOf(Primitive::QuadStrip, 6), true, QuadDiagonal::FirstToThird, out);
    ASSERT_EQ(out.size(), 12u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(out[i].vertex.color[0], 0.3f);  // vertex 3 provokes the first quad
        EXPECT_FLOAT_EQ(out[i].vertex.normal[0], 3.0f);
        EXPECT_FLOAT_EQ(out[i + 6].vertex.color[0], 0.5f);
    }
    // Positions stay each vertex's own.
    EXPECT_EQ(order(out), (std::vector<int>{0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}));
}

TEST(ShaderGeometry, LineModeDrawsThePolygonOutlines) {
    const std::vector<ShaderVertex> v = numbered(4);
    std::vector<StreamVertex> edges;
    appendEdges(v, polygonsOf(Primitive::Quads, 4), false, edges);
    // The four sides of the quad, never its diagonal.
    EXPECT_EQ(order(edges), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0}));
}

TEST(ShaderGeometry, PointsAndWideLinesBecomeTwoTrianglesEach) {
    std::vector<StreamVertex> points;
    appendPoints(numbered(2), points);
    ASSERT_EQ(points.size(), 12u);
    for (const StreamVertex& s : points) {
        EXPECT_EQ(std::abs(s.corner[0]), 1.0f);
        EXPECT_EQ(std::abs(s.corner[1]), 1.0f);
    }
    std::vector<StreamVertex> line(2);
    line[0].vertex.position[0] = 1;
    line[1].vertex.position[0] = 5;
    std::vector<StreamVertex> wide;
    appendWideLines(line, wide);
    ASSERT_EQ(wide.size(), 6u);
    for (const StreamVertex& s : wide) {
        // Each corner knows the line's other end.
        EXPECT_EQ(s.other[0], s.vertex.position[0] == 1 ? 5.0f : 1.0f);
    }
}

TEST(ShaderGeometry, SizesAreTheWholePixelsGlDraws) {
    EXPECT_EQ(drawnPointSize(1.5f), 1.0f);  // point sizes round ties down
    EXPECT_EQ(drawnPointSize(2.6f), 3.0f);
    EXPECT_EQ(drawnPointSize(0.3f), 1.0f);
    EXPECT_EQ(drawnLineWidth(1.5f), 2.0f);  // line widths round ties up
    EXPECT_EQ(drawnLineWidth(2.4f), 2.0f);
    EXPECT_EQ(drawnLineWidth(0.5f), 1.0f);
}

}  // namespace
