#include "render/draw/shader_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace draw {

namespace {

// The segment the next prebuilt or recorded-way primitive joins, if the last step is one it can join.
ListSegment* joinableSegment(CompiledList& list, bool prebuilt, unsigned inherited) {
    if (list.steps.empty() || list.steps.back().segment < 0) return nullptr;
    ListSegment& last = list.segments[static_cast<std::size_t>(list.steps.back().segment)];
    if (last.prebuilt != prebuilt || (prebuilt && last.inherited != inherited)) return nullptr;
    return &last;
}

void addPrimitive(CompiledList& list, ListPrimitive primitive) {
    const std::size_t n = primitive.vertices.size();
    const unsigned firstInherited = n ? primitive.inherited.front() : 0u;
    const bool alike = std::all_of(primitive.inherited.begin(), primitive.inherited.end(),
                                   [firstInherited](unsigned char bits) { return bits == firstInherited; });
    // Points are grown at call time; a primitive whose vertices take an attribute partly from
    // the call and partly from the list is drawn from its vertices as the words would.
    const bool prebuilt = primitive.primitive != Primitive::Points && alike;
    if (n) {
        std::copy(primitive.vertices.front().position, primitive.vertices.front().position + 3, primitive.low.begin());
        primitive.high = primitive.low;
    }
    for (const ShaderVertex& v : primitive.vertices)
        for (std::size_t c = 0; c < 3; ++c) {
            primitive.low[c] = std::min(primitive.low[c], v.position[c]);
            primitive.high[c] = std::max(primitive.high[c], v.position[c]);
        }
    ListSegment* segment = joinableSegment(list, prebuilt, firstInherited);
    if (!segment) {
        ListSegment fresh;
        fresh.firstPrimitive = list.primitives.size();
        fresh.prebuilt = prebuilt;
        fresh.inherited = firstInherited;
        list.segments.push_back(fresh);
        ListStep step;
        step.segment = static_cast<int>(list.segments.size() - 1);
        list.steps.push_back(std::move(step));
        segment = &list.segments.back();
    }
    segment->primitiveCount += 1;
    if (primitive.primitive == Primitive::Quads && n == 4) segment->mayBeLayer = true;
    list.primitives.push_back(std::move(primitive));
}

// Whether flat shading gives any vertex of the primitive another colour or normal than its own.
bool flatDiffers(const ListPrimitive& primitive, const std::vector<Polygon>& polygons) {
    for (const Polygon& polygon : polygons) {
        const ShaderVertex& p = primitive.vertices[static_cast<std::size_t>(polygon.provoking)];
        for (int i = 0; i < polygon.count; ++i) {
            const ShaderVertex& v = primitive.vertices[static_cast<std::size_t>(polygon.vertices[i])];
            if (!std::equal(v.color, v.color + 4, p.color) || !std::equal(v.normal, v.normal + 3, p.normal))
                return true;
        }
    }
    return false;
}

bool outside(const std::array<float, 4>& c) {
    return c[0] < -c[3] || c[0] > c[3] || c[1] < -c[3] || c[1] > c[3] || c[2] < -c[3] || c[2] > c[3];
}

}  // namespace

void recordWord(ListRecorder& recorder, std::function<void()> word) {
    ListStep step;
    step.word = std::move(word);
    recorder.list.steps.push_back(std::move(step));
}

void recordListCall(ListRecorder& recorder, std::function<void()> word) {
    recordWord(recorder, std::move(word));
    // The called list may set any attribute; later vertices take what it left, current at call time.
    recorder.inherited = kInheritAll;
}

void recordBegin(ListRecorder& recorder, Primitive primitive) {
    recorder.inPrimitive = true;
    recorder.setInPrimitive = 0;
    recorder.open = ListPrimitive{};
    recorder.open.primitive = primitive;
}

bool recordVertex(ListRecorder& recorder, float x, float y, float z) {
    if (!recorder.inPrimitive) return false;
    ShaderVertex v = recorder.current;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    // An inherited attribute is filled at call time; a fixed placeholder keeps comparisons of
    // the vertices (flat shading) about what the list set only.
    const ShaderVertex initial;
    if (recorder.inherited & kInheritColor) std::copy(initial.color, initial.color + 4, v.color);
    if (recorder.inherited & kInheritNormal) std::copy(initial.normal, initial.normal + 3, v.normal);
    if (recorder.inherited & kInheritTexCoord) std::copy(initial.texCoord, initial.texCoord + 2, v.texCoord);
    recorder.open.vertices.push_back(v);
    recorder.open.inherited.push_back(static_cast<unsigned char>(recorder.inherited));
    return true;
}

bool recordColor(ListRecorder& recorder, float r, float g, float b, float a) {
    float* c = recorder.current.color;
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
    recorder.inherited &= ~kInheritColor;
    if (recorder.inPrimitive) recorder.setInPrimitive |= kInheritColor;
    return recorder.inPrimitive;
}

bool recordNormal(ListRecorder& recorder, float x, float y, float z) {
    float* n = recorder.current.normal;
    n[0] = x, n[1] = y, n[2] = z;
    recorder.inherited &= ~kInheritNormal;
    if (recorder.inPrimitive) recorder.setInPrimitive |= kInheritNormal;
    return recorder.inPrimitive;
}

bool recordTexCoord(ListRecorder& recorder, float s, float t) {
    recorder.current.texCoord[0] = s;
    recorder.current.texCoord[1] = t;
    recorder.inherited &= ~kInheritTexCoord;
    if (recorder.inPrimitive) recorder.setInPrimitive |= kInheritTexCoord;
    return recorder.inPrimitive;
}

unsigned recordEnd(ListRecorder& recorder) {
    if (!recorder.inPrimitive) return 0;
    recorder.inPrimitive = false;
    addPrimitive(recorder.list, std::move(recorder.open));
    recorder.open = ListPrimitive{};
    const unsigned set = recorder.setInPrimitive;
    recorder.setInPrimitive = 0;
    return set;
}

std::vector<ShaderVertex> layOutListTriangles(CompiledList& list) {
    std::vector<ShaderVertex> out;
    std::vector<Polygon> polygons;
    std::vector<StreamVertex> triangles;
    auto append = [&](ListPrimitive& primitive, bool flat, QuadDiagonal diagonal) {
        triangles.clear();
        appendTriangles(primitive.vertices, polygons, flat, diagonal, triangles);
        const int first = static_cast<int>(out.size());
        for (const StreamVertex& t : triangles) out.push_back(t.vertex);
        primitive.count = static_cast<int>(triangles.size());
        return first;
    };
    // Each layout in a pass of its own over the primitives, so that consecutive primitives
    // drawn with the same layout lie next to each other and go out as one draw.
    for (int layout = 0; layout < kListLayouts; ++layout) {
        const bool flat = layout >= kFlatFirstToThird;
        const QuadDiagonal diagonal =
            layout % 2 ? QuadDiagonal::SecondToFourth : QuadDiagonal::FirstToThird;
        for (const ListSegment& segment : list.segments) {
            if (!segment.prebuilt) continue;
            for (std::size_t i = 0; i < segment.primitiveCount; ++i) {
                ListPrimitive& primitive = list.primitives[segment.firstPrimitive + i];
                polygonsOf(primitive.primitive, static_cast<int>(primitive.vertices.size()), polygons);
                const bool quads = primitive.primitive == Primitive::Quads;
                switch (layout) {
                case kSmoothFirstToThird: primitive.first[layout] = append(primitive, false, diagonal); break;
                case kSmoothSecondToFourth:
                    primitive.first[layout] =
                        quads ? append(primitive, false, diagonal) : primitive.first[kSmoothFirstToThird];
                    break;
                case kFlatFirstToThird:
                case kFlatSecondToFourth: {
                    const int smooth = primitive.first[layout - kFlatFirstToThird];
                    if (!flatDiffers(primitive, polygons)) {
                        primitive.first[layout] = smooth;
                    } else if (layout == kFlatSecondToFourth && !quads) {
                        primitive.first[layout] = primitive.first[kFlatFirstToThird];
                    } else {
                        primitive.first[layout] = append(primitive, flat, diagonal);
                    }
                    break;
                }
                }
            }
        }
    }
    return out;
}

QuadDiagonal quadDiagonalOf(const Matrix4f& mvp, const std::vector<ShaderVertex>& vertices) {
    for (const ShaderVertex& v : vertices)
        if (outside(transformPoint(mvp, {v.position[0], v.position[1], v.position[2], 1.0f})))
            return QuadDiagonal::SecondToFourth;
    return QuadDiagonal::FirstToThird;
}

QuadDiagonal quadDiagonalOf(const Matrix4f& mvp, const ListPrimitive& primitive) {
    if (primitive.primitive != Primitive::Quads) return QuadDiagonal::FirstToThird;
    // The clip volume is convex in clip coordinates, which are linear in the vertex: when every
    // corner of the box is inside it, so is every vertex; when every corner is beyond one of
    // its planes, so is every vertex. The corners must clear the planes by more than the
    // rounding of the products; otherwise each vertex is tested as drawn.
    bool allInside = true;
    std::array<bool, 6> allBeyond{true, true, true, true, true, true};
    for (int corner = 0; corner < 8; ++corner) {
        const std::array<float, 4> p{corner & 1 ? primitive.high[0] : primitive.low[0],
                                     corner & 2 ? primitive.high[1] : primitive.low[1],
                                     corner & 4 ? primitive.high[2] : primitive.low[2], 1.0f};
        const std::array<float, 4> c = transformPoint(mvp, p);
        const float w = c[3];
        const float margin = 1e-4f * (std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]) + std::fabs(w)) + 1e-6f;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            if (!(c[axis] > -w + margin && c[axis] < w - margin)) allInside = false;
            if (!(c[axis] < -w - margin)) allBeyond[2 * axis] = false;
            if (!(c[axis] > w + margin)) allBeyond[2 * axis + 1] = false;
        }
    }
    if (allInside) return QuadDiagonal::FirstToThird;
    if (std::find(allBeyond.begin(), allBeyond.end(), true) != allBeyond.end()) return QuadDiagonal::SecondToFourth;
    return quadDiagonalOf(mvp, primitive.vertices);
}

}  // namespace draw
