/*
 * Computes each result into a new array and returns it, so callers' matrices are not changed in
 * place. translated and scaled work directly on the columns they affect, while rotated,
 * perspectiveApplied and lookAtApplied build a matrix and pass it to multiply as the right factor,
 * so the newest transformation reaches a point first. transformPoint and normalMatrix then apply
 * or derive from a finished matrix.
 */
#include "render/draw/shader_matrix.h"

#include <cmath>

namespace draw {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Both indices must be 0 to 3. Row 1, column 3 is element 13, the y translation.
float& at(Matrix4f& m, int row, int column) { return m[column * 4 + row]; }
float at(const Matrix4f& m, int row, int column) { return m[column * 4 + row]; }
}  // namespace

Matrix4f identityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix4f multiply(const Matrix4f& a, const Matrix4f& b) {
    Matrix4f p{};
    for (int row = 0; row < 4; ++row) {
        const float a0 = at(a, row, 0), a1 = at(a, row, 1), a2 = at(a, row, 2), a3 = at(a, row, 3);
        for (int column = 0; column < 4; ++column) {
            at(p, row, column) =
                a0 * at(b, 0, column) + a1 * at(b, 1, column) + a2 * at(b, 2, column) + a3 * at(b, 3, column);
        }
    }
    return p;
}

Matrix4f translated(const Matrix4f& m, float x, float y, float z) {
    Matrix4f r = m;
    // Multiplying by a translation changes just the last column. The offset is in m's own units:
    // if m scales by 2, x = 3 adds 6 to element 12.
    for (int row = 0; row < 4; ++row) r[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    return r;
}

Matrix4f scaled(const Matrix4f& m, float x, float y, float z) {
    Matrix4f r = m;
    for (int row = 0; row < 4; ++row) {
        // The fourth column stays as it is, so the origin does not move.
        r[row] *= x;
        r[4 + row] *= y;
        r[8 + row] *= z;
    }
    return r;
}

Matrix4f rotated(const Matrix4f& m, float degrees, float x, float y, float z) {
    const float s = std::sin(static_cast<float>(degrees * kPi / 180.0));
    const float c = std::cos(static_cast<float>(degrees * kPi / 180.0));
    const float length = std::sqrt(x * x + y * y + z * z);
    // A near-zero axis gives no direction, so m is returned before the divisions below.
    if (length <= 1.0e-4f) return m;
    x /= length;
    y /= length;
    z /= length;
    const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
    const float xs = x * s, ys = y * s, zs = z * s, oneMinusC = 1.0f - c;
    Matrix4f r = identityMatrix();
    // For 90 degrees about z, c is about 0 and s is 1: (0,1) becomes -1 and (1,0) becomes 1,
    // turning +x into +y.
    at(r, 0, 0) = (oneMinusC * xx) + c;
    at(r, 0, 1) = (oneMinusC * xy) - zs;
    at(r, 0, 2) = (oneMinusC * zx) + ys;
    at(r, 1, 0) = (oneMinusC * xy) + zs;
    at(r, 1, 1) = (oneMinusC * yy) + c;
    at(r, 1, 2) = (oneMinusC * yz) - xs;
    at(r, 2, 0) = (oneMinusC * zx) - ys;
    at(r, 2, 1) = (oneMinusC * yz) + xs;
    at(r, 2, 2) = (oneMinusC * zz) + c;
    return multiply(m, r);
}

Matrix4f perspectiveApplied(const Matrix4f& m, double fovyDegrees, double aspect, double zNear, double zFar) {
    const double radians = fovyDegrees / 2 * kPi / 180;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(radians);
    // These are the divisors used below, so they are tested first.
    if (deltaZ == 0 || sine == 0 || aspect == 0) return m;
    const double cotangent = std::cos(radians) / sine;
    Matrix4f p = identityMatrix();
    at(p, 0, 0) = static_cast<float>(cotangent / aspect);
    at(p, 1, 1) = static_cast<float>(cotangent);
    // With near 1 and far 3 the two z terms are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3
    // gives 3 / 3 = 1.
    at(p, 2, 2) = static_cast<float>(-(zFar + zNear) / deltaZ);
    // Makes w equal to -z for the perspective divide, which also needs the identity's last 1
    // cleared.
    at(p, 3, 2) = -1.0f;
    at(p, 2, 3) = static_cast<float>(-2 * zNear * zFar / deltaZ);
    at(p, 3, 3) = 0.0f;
    return multiply(m, p);
}

namespace {
void normalize3(float v[3]) {
    const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of becoming NaN.
    if (r == 0.0f) return;
    v[0] /= r;
    v[1] /= r;
    v[2] /= r;
}
// out must be a different array from a and b, which are still read after out[0] is written.
void cross3(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
}  // namespace

Matrix4f lookAtApplied(const Matrix4f& m, double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                       double centerZ, double upX, double upY, double upZ) {
    float forward[3] = {static_cast<float>(centerX - eyeX), static_cast<float>(centerY - eyeY),
                        static_cast<float>(centerZ - eyeZ)};
    float up[3] = {static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)};
    float side[3];
    normalize3(forward);
    cross3(forward, up, side);
    normalize3(side);
    // The given up need not be perpendicular to the view direction; this replaces it with one that
    // is. side and forward are already perpendicular unit vectors, so the result needs no
    // normalising.
    cross3(side, forward, up);
    Matrix4f look = identityMatrix();
    for (int i = 0; i < 3; ++i) {
        at(look, 0, i) = side[i];
        at(look, 1, i) = up[i];
        // Eye space looks down -z, hence the sign.
        at(look, 2, i) = -forward[i];
    }
    // Translating last puts it on the right, so points move by -eye before they are turned.
    return translated(multiply(m, look), static_cast<float>(-eyeX), static_cast<float>(-eyeY),
                      static_cast<float>(-eyeZ));
}

std::array<float, 4> transformPoint(const Matrix4f& m, const std::array<float, 4>& p) {
    std::array<float, 4> r{};
    for (int row = 0; row < 4; ++row)
        r[row] = at(m, row, 0) * p[0] + at(m, row, 1) * p[1] + at(m, row, 2) * p[2] + at(m, row, 3) * p[3];
    return r;
}

Matrix3f normalMatrix(const Matrix4f& m) {
    const float a = at(m, 0, 0), b = at(m, 0, 1), c = at(m, 0, 2);
    const float d = at(m, 1, 0), e = at(m, 1, 1), f = at(m, 1, 2);
    const float g = at(m, 2, 0), h = at(m, 2, 1), i = at(m, 2, 2);
    // The first row's cofactors serve both the determinant and the first row of the result.
    const float cofactor00 = e * i - f * h, cofactor01 = f * g - d * i, cofactor02 = d * h - e * g;
    const float determinant = a * cofactor00 + b * cofactor01 + c * cofactor02;
    if (determinant == 0.0f) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float inverse = 1.0f / determinant;
    // The inverse transpose is the cofactor matrix over the determinant.
    Matrix3f n{};
    // Stretching x by 2 gives determinant 2 and cofactor00 1, so a normal's x is halved, keeping
    // it perpendicular to the stretched surface.
    auto set = [&n](int row, int column, float value) { n[column * 3 + row] = value; };
    set(0, 0, cofactor00 * inverse);
    set(0, 1, cofactor01 * inverse);
    set(0, 2, cofactor02 * inverse);
    set(1, 0, (c * h - b * i) * inverse);
    set(1, 1, (a * i - c * g) * inverse);
    set(1, 2, (b * g - a * h) * inverse);
    set(2, 0, (b * f - c * e) * inverse);
    set(2, 1, (c * d - a * f) * inverse);
    set(2, 2, (a * e - b * d) * inverse);
    return n;
}

}  // namespace draw
