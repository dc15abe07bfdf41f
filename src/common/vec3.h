#pragma once
// Tagged three-double vector: the one vector type of all the show's geometry.
//
// The tag tells the vector's state: 0 undefined (treated as invalid input), 1 ordinary,
// 2 marked as unit length by normalize(). Every operation keeps double precision; values
// become floats only when handed to OpenGL.

#include <cstdint>

struct Vec3 {
    int32_t tag = 1;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vec3() = default;
    Vec3(double x_, double y_, double z_) : tag(1), x(x_), y(y_), z(z_) {}

    // Member forms return a fresh result by value.
    Vec3 add(const Vec3& b) const;
    Vec3 sub(const Vec3& b) const;
    Vec3 cross(const Vec3& b) const;
    Vec3 scale(const double& s) const;

    // Scales to unit length in place; see vec3.cpp for the tag rules.
    Vec3& normalize();
};

// Free forms write into a caller-supplied result and return its address, so calls chain.
// An operand with tag 0 gives the zero vector with tag 1.
Vec3* add(const Vec3& a, const Vec3& b, Vec3& result);
Vec3* sub(const Vec3& a, const Vec3& b, Vec3& result);
Vec3* cross(const Vec3& a, const Vec3& b, Vec3& result);
Vec3* scale(const Vec3& a, const double& s, Vec3& result);  // keeps a's tag
