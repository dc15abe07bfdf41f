#pragma once
// Closed Catmull-Rom curves through control points, their arc-length resampling, and the
// immediate-mode tube, ribbon and beam drawn along them.

#include <cstdint>
#include <vector>

#include "common/vec3.h"
#include "render/draw/draw.h"

struct Curve {
    std::vector<Vec3> positionChannel;
    std::vector<Vec3> radiusChannel;  // x is the tube radius
    std::vector<Vec3> thirdChannel;
    int32_t channelCount = 3;
    int32_t pointCount = 0;

    Curve() = default;
    explicit Curve(int channels) : channelCount(channels) {}
    void clear();
    // Appends p to all three channels and counts it.
    void append(const Vec3& p);
};

// Position at parameter u; writes x, y, z of out and leaves its tag.
void evalPos(const Curve& curve, double u, Vec3& out);
// Position, radius (channelCount >= 2) and third channel (>= 3); nothing when pointCount < 2.
void evaluate(const Curve& curve, double u, Vec3& position, Vec3& radius, Vec3& third);
// Replaces the control points by n points equally spaced in arc length (a steps per segment).
void resample(Curve& curve, int n, int stepsPerSegment);

void tube(Curve& curve, const Vec3& up, double start, double end, int segments, int sides);
void ribbon(const Vec3& eye, Curve& curve, int steps, double halfWidth, draw::Name texture);
// flag 1 opens and closes its own quad list; otherwise the caller has a quad list open.
void beam(uint8_t openList, const Vec3& eye, const Vec3& start, const Vec3& end, double width);
