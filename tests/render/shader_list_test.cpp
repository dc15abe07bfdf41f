// The shader backend's display-list compile, on the CPU side: which attributes a list's
// vertices take from the call, how its primitives group into segments drawn at once, the
// triangle layouts laid out in its buffer, and the quad diagonal decided from a primitive's
// box. Expected values are worked out by hand from GL's rules for lists and quads.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "render/draw/shader_list.h"

namespace {

using namespace draw;

void square(ListRecorder& r) {
    recordVertex(r, -0.5f, -0.5f, 0);
    recordVertex(r, 0.5f, -0.5f, 0);
    recordVertex(r, 0.5f, 0.5f, 0);
    recordVertex(r, -0.5f, 0.5f, 0);
}

std::array<float, 3> positionOf(const ShaderVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

TEST(ShaderList, AttributesNotSetInTheListComeFromTheCall) {
    ListRecorder r;
    EXPECT_FALSE(recordVertex(r, 0, 0, 0));  // no primitive open in the list: a word for the caller's
    EXPECT_EQ(recordEnd(r), 0u);
    EXPECT_TRUE(r.list.primitives.empty());
    recordBegin(r, Primitive::Triangles);
    EXPECT_TRUE(recordVertex(r, 0, 0, 0));  // nothing set yet: every attribute from the call
    EXPECT_TRUE(recordColor(r, 1, 0, 0, 1));  // inside begin and end
    recordVertex(r, 1, 0, 0);
    recordVertex(r, 0, 1, 0);
    EXPECT_EQ(recordEnd(r), kInheritColor);  // the colour is replayed after the primitive
    EXPECT_FALSE(recordNormal(r, 0, 1, 0));  // outside: a word of its own, as the backend records it
    recordWord(r, [] {});
    recordBegin(r, Primitive::Triangles);
    recordVertex(r, 0, 0, 0);
    recordVertex(r, 1, 0, 0);
    recordVertex(r, 0, 1, 0);
    EXPECT_EQ(recordEnd(r), 0u);

    const CompiledList& list = r.list;
    ASSERT_EQ(list.primitives.size(), 2u);
    const ListPrimitive& mixed = list.primitives[0];
    EXPECT_EQ(mixed.inherited[0], kInheritAll);
    EXPECT_EQ(mixed.inherited[1], kInheritNormal | kInheritTexCoord);
    EXPECT_FLOAT_EQ(mixed.vertices[1].color[0], 1.0f);
    EXPECT_FLOAT_EQ(mixed.vertices[1].color[1], 0.0f);
    EXPECT_EQ(list.primitives[1].inherited[0], kInheritTexCoord);
    EXPECT_FLOAT_EQ(list.primitives[1].vertices[0].normal[1], 1.0f);
    // Segment of the mixed primitive (drawn from its vertices), the normal's word, the second segment.
    ASSERT_EQ(list.segments.size(), 2u);
    EXPECT_FALSE(list.segments[0].prebuilt);
    EXPECT_TRUE(list.segments[1].prebuilt);
    EXPECT_EQ(list.segments[1].inherited, kInheritTexCoord);
    ASSERT_EQ(list.steps.size(), 3u);
    EXPECT_EQ(list.steps[0].segment, 0);
    EXPECT_EQ(list.steps[1].segment, -1);
    EXPECT_EQ(list.steps[2].segment, 1);
}

TEST(ShaderList, PrimitivesWithNoWordBetweenThemShareASegmentUntilAWordOrAnotherListCall) {
    ListRecorder r;
    if (!recordColor(r, 0, 1, 0, 1)) recordWord(r, [] {});
    for (int i = 0; i < 3; ++i) {
        recordBegin(r, i == 1 ? Primitive::TriangleFan : Primitive::Triangles);
        recordVertex(r, 0, 0, 0), recordVertex(r, 1, 0, 0), recordVertex(r, 0, 1, 0);
        recordEnd(r);
    }
    recordListCall(r, [] {});
    recordBegin(r, Primitive::Points);
    recordVertex(r, 0, 0, 0);
    recordEnd(r);
    recordBegin(r, Primitive::Triangles);
    recordVertex(r, 0, 0, 0), recordVertex(r, 1, 0, 0), recordVertex(r, 0, 1, 0);
    recordEnd(r);

    const CompiledList& list = r.list;
    // colour word, three primitives, list call, the point, the triangle after it
    ASSERT_EQ(list.steps.size(), 5u);
    ASSERT_EQ(list.segments.size(), 3u);
    EXPECT_EQ(list.segments[0].primitiveCount, 3u);
    EXPECT_EQ(list.segments[0].inherited, kInheritNormal | kInheritTexCoord);
    EXPECT_FALSE(list.segments[1].prebuilt);  // points are grown at call time
    // After another list's call every attribute is what that call left.
    EXPECT_TRUE(list.segments[2].prebuilt);
    EXPECT_EQ(list.segments[2].inherited, kInheritAll);
}

TEST(ShaderList, QuadsAreLaidOutForBothDiagonalsAndFlatShadingOnlyWhereItDiffers) {
    ListRecorder r;
    if (!recordColor(r, 1, 0, 0, 1)) recordWord(r, [] {});
    recordBegin(r, Primitive::Quads);
    square(r);
    recordEnd(r);
    recordBegin(r, Primitive::Triangles);
    recordColor(r, 0, 0, 1, 1);
    recordVertex(r, 0, 0, 1);
    recordColor(r, 0, 1, 0, 1);  // corners of two colours: flat shading differs
    recordVertex(r, 1, 0, 1);
    recordVertex(r, 0, 1, 1);
    recordEnd(r);
    CompiledList list = std::move(r.list);
    // No word between the two primitives: one segment.
    ASSERT_EQ(list.segments.size(), 1u);
    const std::vector<ShaderVertex> out = layOutListTriangles(list);

    const ListPrimitive& quad = list.primitives[0];
    const ListPrimitive& triangle = list.primitives[1];
    EXPECT_EQ(quad.count, 6);
    EXPECT_EQ(triangle.count, 3);
    // Smooth a-c: quad, then triangle, next to each other; then the quad cut b-d; then the
    // triangle flat; the quad's one colour makes its flat layouts its smooth ones.
    EXPECT_EQ(quad.first[kSmoothFirstToThird], 0);
    EXPECT_EQ(triangle.first[kSmoothFirstToThird], 6);
    EXPECT_EQ(quad.first[kSmoothSecondToFourth], 9);
    EXPECT_EQ(triangle.first[kSmoothSecondToFourth], 6);
    EXPECT_EQ(quad.first[kFlatFirstToThird], 0);
    EXPECT_EQ(quad.first[kFlatSecondToFourth], 9);
    EXPECT_EQ(triangle.first[kFlatFirstToThird], 15);
    EXPECT_EQ(triangle.first[kFlatSecondToFourth], 15);
    ASSERT_EQ(out.size(), 18u);

    // a = (-.5,-.5), b = (.5,-.5), c = (.5,.5), d = (-.5,.5): a-c gives abc acd, b-d gives abd bcd.
    const std::array<float, 3> a{-0.5f, -0.5f, 0}, b{0.5f, -0.5f, 0}, c{0.5f, 0.5f, 0}, d{-0.5f, 0.5f, 0};
    const std::vector<std::array<float, 3>> firstToThird{a, b, c, a, c, d}, secondToFourth{a, b, d, b, c, d};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(positionOf(out[i]), firstToThird[i]) << i;
        EXPECT_EQ(positionOf(out[9 + i]), secondToFourth[i]) << i;
    }
    // Flat: every corner takes the last vertex's colour, green; smooth keeps blue, green, green.
    EXPECT_FLOAT_EQ(out[6].color[2], 1.0f);
    for (std::size_t i = 15; i < 18; ++i) {
        EXPECT_FLOAT_EQ(out[i].color[1], 1.0f) << i;
        EXPECT_FLOAT_EQ(out[i].color[2], 0.0f) << i;
    }
}

TEST(ShaderList, QuadDiagonalFromTheBoxAgreesWithEveryVertexTested) {
    auto quad = [](std::vector<std::array<float, 3>> corners) {
        ListPrimitive p;
        p.primitive = Primitive::Quads;
        for (const auto& c : corners) {
            ShaderVertex v;
            v.position[0] = c[0], v.position[1] = c[1], v.position[2] = c[2];
            p.vertices.push_back(v);
        }
        p.low = p.high = corners[0];
        for (const auto& c : corners)
            for (std::size_t i = 0; i < 3; ++i) p.low[i] = std::min(p.low[i], c[i]), p.high[i] = std::max(p.high[i], c[i]);
        return p;
    };
    const Matrix4f identity = identityMatrix();
    // With the identity the clip volume is the cube from -1 to 1.
    const ListPrimitive inside = quad({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
    const ListPrimitive oneOut = quad({{-0.5f, -0.5f, 0}, {1.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
    const ListPrimitive allBeyond = quad({{2, 2, 0}, {3, 2, 0}, {3, 3, 0}, {2, 3, 0}});
    // A diamond turned 45 degrees: its box's corners reach 0.8 * sqrt(2) = 1.13 from the
    // middle, outside, while its vertices land at (+-0.57, +-0.57), inside.
    const ListPrimitive diamond = quad({{0.8f, 0, 0}, {0, 0.8f, 0}, {-0.8f, 0, 0}, {0, -0.8f, 0}});
    const Matrix4f turned = rotated(identity, 45, 0, 0, 1);
    const struct {
        const ListPrimitive& primitive;
        const Matrix4f& transform;
        QuadDiagonal expected;
    } cases[] = {
        {inside, identity, QuadDiagonal::FirstToThird},
        {oneOut, identity, QuadDiagonal::SecondToFourth},
        {allBeyond, identity, QuadDiagonal::SecondToFourth},
        {diamond, turned, QuadDiagonal::FirstToThird},
        {diamond, scaled(turned, 2, 2, 2), QuadDiagonal::SecondToFourth},  // vertices at (+-1.13, +-1.13)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quadDiagonalOf(c.transform, c.primitive), c.expected);
        EXPECT_EQ(quadDiagonalOf(c.transform, c.primitive.vertices), c.expected);
    }
    // Triangles are never cut.
    ListPrimitive triangles = oneOut;
    triangles.primitive = Primitive::Triangles;
    EXPECT_EQ(quadDiagonalOf(identity, triangles), QuadDiagonal::FirstToThird);
}

}  // namespace
