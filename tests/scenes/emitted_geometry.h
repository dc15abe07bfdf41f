#pragma once
// What a drawing block really hands to GL, read back through feedback mode in an orthographic
// view, and compared with geometry the test works out for itself: the show's random generator
// written out plainly, vertices with optional colour and texture coordinate, and matching of
// the emitted primitives against the expected ones in drawing order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "math/feedback_capture.h"

namespace scenes_test {

// The C runtime's generator: state·214013 + 2531011 modulo 2^32, bits 16..30 of the new state.
struct Lcg {
    uint32_t state;
    explicit Lcg(uint32_t seed) : state(seed) {}
    int raw() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff);
    }
    double next() { return raw() / 32767.0; }
};

struct P3 {
    double x = 0, y = 0, z = 0;
};
inline P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline P3 operator*(double s, P3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline P3 cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline P3 unit(P3 a) {
    const double n = std::sqrt(dot(a, a));
    return n > 0 ? (1.0 / n) * a : a;
}
inline double clampTo(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline double fracPart(double x) { return x - std::trunc(x); }

// An expected vertex; colour and texture coordinate are compared only when given.
struct Want {
    P3 p;
    std::optional<P3> colour;           // r, g, b after GL's clamping to 0..1
    std::optional<std::pair<double, double>> st;
};

// One expected primitive: its corners in emission order (a quad may repeat a corner).
using WantPrimitive = std::vector<Want>;

struct EmittedVertex {
    P3 p;
    P3 colour;
    double s, t;
};

// Window coordinates back to object coordinates of the view.
inline EmittedVertex toObject(const OrthoView& view, const FeedbackVertex& v) {
    return {{view.objectX(v), view.objectY(v), view.objectZ(v)}, {v.r, v.g, v.b}, v.s, v.t};
}

inline std::string show(P3 p) {
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

inline bool near(P3 a, P3 b, double tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

inline bool matches(const EmittedVertex& e, const Want& w, double tolerance) {
    if (!near(e.p, w.p, tolerance)) return false;
    if (w.colour && !near(e.colour, *w.colour, 2.0 / 255)) return false;
    if (w.st && (std::fabs(e.s - w.st->first) > 1e-5 || std::fabs(e.t - w.st->second) > 1e-5)) return false;
    return true;
}

// The emitted polygons, in order, must be the expected primitives in order: each expected
// primitive takes the next one or more polygons (GL may split a quad into triangles), all of
// whose corners are corners of that primitive, together covering every distinct corner.
// Returns the number of primitives that matched before the first mismatch.
// Primitives of no size (every corner in one place) are left out on both sides: GL may or
// may not pass them on.
inline bool sizeless(const FeedbackPolygon& polygon) {
    for (const FeedbackVertex& v : polygon)
        if (v.x != polygon[0].x || v.y != polygon[0].y || v.z != polygon[0].z) return false;
    return true;
}

inline bool sizeless(const WantPrimitive& primitive) {
    for (const Want& w : primitive)
        if (w.p.x != primitive[0].p.x || w.p.y != primitive[0].p.y || w.p.z != primitive[0].p.z) return false;
    return true;
}

inline size_t matchPrimitives(const FeedbackCapture& emitted, const OrthoView& view,
                              const std::vector<WantPrimitive>& all, double tolerance, std::string& why) {
    FeedbackCapture capture;
    for (const FeedbackPolygon& polygon : emitted.polygons)
        if (!sizeless(polygon)) capture.polygons.push_back(polygon);
    std::vector<WantPrimitive> expected;
    for (const WantPrimitive& primitive : all)
        if (!sizeless(primitive)) expected.push_back(primitive);
    size_t polygon = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const WantPrimitive& want = expected[i];
        std::vector<bool> covered(want.size(), false);
        size_t taken = 0;
        while (polygon < capture.polygons.size()) {
            bool inside = true;
            std::vector<size_t> hits;
            for (const FeedbackVertex& fv : capture.polygons[polygon]) {
                const EmittedVertex e = toObject(view, fv);
                bool found = false;
                for (size_t c = 0; c < want.size(); ++c) {
                    if (matches(e, want[c], tolerance)) {
                        hits.push_back(c);
                        found = true;
                    }
                }
                if (!found) {
                    inside = false;
                    if (taken == 0) why = "primitive " + std::to_string(i) + ": emitted corner " + show(e.p) +
                                          " is none of the expected, first expected " + show(want[0].p);
                    break;
                }
            }
            if (!inside) break;
            for (size_t c : hits) covered[c] = true;
            ++polygon;
            ++taken;
        }
        if (taken == 0) {
            if (polygon >= capture.polygons.size()) why = "primitive " + std::to_string(i) + " was not emitted";
            return i;
        }
        for (size_t c = 0; c < want.size(); ++c) {
            bool sameAsCovered = covered[c];
            for (size_t d = 0; d < want.size() && !sameAsCovered; ++d) sameAsCovered = covered[d] && near(want[c].p, want[d].p, tolerance);
            if (!sameAsCovered) {
                why = "primitive " + std::to_string(i) + ": corner " + show(want[c].p) + " was not emitted";
                return i;
            }
        }
    }
    if (polygon != capture.polygons.size()) {
        why = std::to_string(capture.polygons.size() - polygon) + " polygons more than expected";
        return all.size() + 1;
    }
    return all.size();
}

// The emitted points must be the expected ones, in order.
inline size_t matchPoints(const FeedbackCapture& capture, const OrthoView& view, const std::vector<Want>& expected,
                          double tolerance, std::string& why) {
    if (capture.points.size() != expected.size()) {
        why = std::to_string(capture.points.size()) + " points emitted, " + std::to_string(expected.size()) + " expected";
    }
    const size_t n = std::min(capture.points.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
        const EmittedVertex e = toObject(view, capture.points[i]);
        if (!matches(e, expected[i], tolerance)) {
            why = "point " + std::to_string(i) + " at " + show(e.p) + " colour " + show(e.colour) + ", expected " +
                  show(expected[i].p) + (expected[i].colour ? " colour " + show(*expected[i].colour) : "");
            return i;
        }
    }
    return capture.points.size() == expected.size() ? n : std::min(n, expected.size() - 1);
}

}  // namespace scenes_test
