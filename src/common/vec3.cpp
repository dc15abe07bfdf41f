/*
 * Implements the tagged vector arithmetic. The free functions do the work and the member forms
 * call them with a fresh result. A tag of 0 in an operand yields a zero vector instead of
 * spreading, and normalize uses the tag to avoid repeating its work.
 */
#include "common/vec3.h"

#include <cmath>

namespace {

void setZero(Vec3& r) {
    r.tag = 1;
    r.x = r.y = r.z = 0.0;
}

}  // namespace

Vec3* add(const Vec3& a, const Vec3& b, Vec3& r) {
    if (a.tag == 0 || b.tag == 0) {
        setZero(r);
        return &r;
    }
    // All three components are computed before r is written, so r may be a or b itself.
    const double x = a.x + b.x, y = a.y + b.y, z = a.z + b.z;
    r.tag = 1;
    r.x = x;
    r.y = y;
    r.z = z;
    return &r;
}

Vec3* sub(const Vec3& a, const Vec3& b, Vec3& r) {
    if (a.tag == 0 || b.tag == 0) {
        setZero(r);
        return &r;
    }
    const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    r.tag = 1;
    r.x = x;
    r.y = y;
    r.z = z;
    return &r;
}

Vec3* cross(const Vec3& a, const Vec3& b, Vec3& r) {
    if (a.tag == 0 || b.tag == 0) {
        setZero(r);
        return &r;
    }
    const double x = a.y * b.z - a.z * b.y;
    const double y = a.z * b.x - a.x * b.z;
    const double z = a.x * b.y - a.y * b.x;
    r.tag = 1;
    r.x = x;
    r.y = y;
    r.z = z;
    return &r;
}

Vec3* scale(const Vec3& a, const double& s, Vec3& r) {
    if (a.tag == 0) {
        setZero(r);
        return &r;
    }
    const double factor = s;  // s may alias a component of r
    // A scaled unit vector keeps tag 2, so a later normalize leaves its new length alone.
    r.tag = a.tag;
    r.x = a.x * factor;
    r.y = a.y * factor;
    r.z = a.z * factor;
    return &r;
}

Vec3 Vec3::add(const Vec3& b) const {
    Vec3 r;
    ::add(*this, b, r);
    return r;
}

Vec3 Vec3::sub(const Vec3& b) const {
    Vec3 r;
    ::sub(*this, b, r);
    return r;
}

Vec3 Vec3::cross(const Vec3& b) const {
    Vec3 r;
    ::cross(*this, b, r);
    return r;
}

Vec3 Vec3::scale(const double& s) const {
    Vec3 r;
    ::scale(*this, s, r);
    return r;
}

Vec3& Vec3::normalize() {
    // Undefined vectors and vectors already marked unit are left as they are.
    if (tag != 1) return *this;
    const double len = std::sqrt(z * z + y * y + x * x);
    // Set before the length test, so a near-zero vector becomes exact zero and also counts as
    // done. Otherwise (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    tag = 2;
    if (len < 1.0e-8) {
        x = y = z = 0.0;
        return *this;
    }
    const double inv = 1.0 / len;
    x *= inv;
    y *= inv;
    z *= inv;
    return *this;
}
