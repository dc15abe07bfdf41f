#pragma once
// A display list of the shader backend, compiled once when it ends: its primitives are turned
// into triangles ahead of time and kept in a vertex buffer of the list's own, so calling the
// list sets the state words it recorded and draws ranges of that buffer.
//
// What a call decides is left to the call: a vertex attribute the list never set before a
// vertex (colour, normal, texture coordinate) is the one current when the list is called, and
// is drawn as a constant attribute; the quad diagonal (which depends on the matrices) and flat
// shading pick among triangle layouts built for each; what cannot be built ahead (points,
// polygons drawn as outlines, an attribute set part way through a primitive, a quad that may
// be drawn as an additive layer) is drawn from the recorded vertices the ordinary way.

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "render/draw/draw.h"
#include "render/draw/shader_geometry.h"
#include "render/draw/shader_matrix.h"

namespace draw {

// Which attributes of a list's vertex come from the current ones at call time.
enum InheritedAttribute : unsigned {
    kInheritColor = 1u,
    kInheritNormal = 2u,
    kInheritTexCoord = 4u,
};
constexpr unsigned kInheritAll = kInheritColor | kInheritNormal | kInheritTexCoord;

// Triangle layouts of a primitive: smooth or flat shading, quads cut a-c or b-d.
enum ListLayout : int { kSmoothFirstToThird, kSmoothSecondToFourth, kFlatFirstToThird, kFlatSecondToFourth };
constexpr int kListLayouts = 4;
constexpr int listLayout(bool flat, QuadDiagonal diagonal) {
    return (flat ? 2 : 0) + (diagonal == QuadDiagonal::SecondToFourth ? 1 : 0);
}

struct ListPrimitive {
    Primitive primitive = Primitive::Triangles;
    // The vertices as recorded; an inherited attribute holds the initial value until the call fills it.
    std::vector<ShaderVertex> vertices;
    std::vector<unsigned char> inherited;  // per vertex, InheritedAttribute bits
    // Where its triangles start in the list's buffer, by ListLayout, and how many vertices they take.
    std::array<int, kListLayouts> first{0, 0, 0, 0};
    int count = 0;
    // The box around its vertices, which decides the quad diagonal of most calls at a glance.
    std::array<float, 3> low{0, 0, 0};
    std::array<float, 3> high{0, 0, 0};
};

// Primitives recorded one after another with no word between them.
struct ListSegment {
    std::size_t firstPrimitive = 0;
    std::size_t primitiveCount = 0;
    unsigned inherited = 0;   // the same for every vertex of a prebuilt segment
    bool prebuilt = true;     // false: drawn from the recorded vertices
    bool mayBeLayer = false;  // holds a four-vertex quad, which blending One/One may take as an additive layer
};

// One step of a call: a recorded word, or a segment to draw.
struct ListStep {
    std::function<void()> word;
    int segment = -1;
};

struct CompiledList {
    std::vector<ListStep> steps;
    std::vector<ListPrimitive> primitives;
    std::vector<ListSegment> segments;
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
};

// The list as words come while it is compiled.
struct ListRecorder {
    CompiledList list;
    bool inPrimitive = false;
    ListPrimitive open;
    unsigned inherited = kInheritAll;  // attributes not set in the list so far
    ShaderVertex current;              // the attributes the list has set
    unsigned setInPrimitive = 0;       // attributes set between begin and end of the open primitive
};

// A word that is replayed as it is. It ends the segment being recorded.
void recordWord(ListRecorder& recorder, std::function<void()> word);
// Another list's call: replayed, and afterwards every attribute is what that call left.
void recordListCall(ListRecorder& recorder, std::function<void()> word);
void recordBegin(ListRecorder& recorder, Primitive primitive);
// A vertex of the open primitive. Returns false when no primitive is open in the list: the
// caller records the vertex as a word, for the primitive open when the list is called.
bool recordVertex(ListRecorder& recorder, float x, float y, float z);
// An attribute: the list's later vertices take it. Returns true between begin and end, where
// only the last value given is replayed, after the primitive (see recordEnd).
bool recordColor(ListRecorder& recorder, float r, float g, float b, float a);
bool recordNormal(ListRecorder& recorder, float x, float y, float z);
bool recordTexCoord(ListRecorder& recorder, float s, float t);
// Closes the open primitive; returns the attributes set inside it, whose last values the
// caller records as words after it, so that the list leaves the current attributes as GL does.
// With no primitive open in the list it returns nothing and the caller records the word.
unsigned recordEnd(ListRecorder& recorder);

// Builds the triangle layouts of every prebuilt primitive (first, count) and returns them in
// buffer order; a layout that is no different from another shares its triangles.
std::vector<ShaderVertex> layOutListTriangles(CompiledList& list);

// How a quad primitive is cut under this transformation: a-c while every vertex lies inside
// the clip volume, b-d when any lies outside (Mesa's software rasteriser clips then).
QuadDiagonal quadDiagonalOf(const Matrix4f& modelViewProjection, const std::vector<ShaderVertex>& vertices);
// The same for a list's primitive, deciding from its box where the box is inside the clip
// volume or wholly outside one of its planes.
QuadDiagonal quadDiagonalOf(const Matrix4f& modelViewProjection, const ListPrimitive& primitive);

}  // namespace draw
