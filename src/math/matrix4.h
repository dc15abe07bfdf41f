#pragma once
// Sixteen-double row-major matrix: element (r, c) is m[4r + c]. transform() reads only the
// upper-left 3x3 block.

#include "common/vec3.h"

struct Matrix4 {
    double m[16] = {};

    Matrix4& setIdentity();
    // Writes Rx(a)·Ry(b)·Rz(c) into the upper-left 3x3 block; the other seven elements stay.
    Matrix4& setRotationXYZ(double a, double b, double c);
    Vec3 transform(const Vec3& v) const;
};

// Every one of the sixteen elements of source times s, written to result.
Matrix4& scaled(const Matrix4& source, const double& s, Matrix4& result);
// Result tag is always 1, whatever v's tag.
Vec3* transform(const Matrix4& matrix, const Vec3& v, Vec3& result);
