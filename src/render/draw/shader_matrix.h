#pragma once
// 4x4 float matrices, column-major as GL keeps them, with the operations of GL's matrix
// stack computed the way a GL 1.x driver computes them (single precision, the same order of
// products), and the matrices gluPerspective and gluLookAt multiply by. The shader drawing
// keeps its matrix stacks with these, so its vertices land where the fixed-function ones do.

#include <array>

namespace draw {

using Matrix4f = std::array<float, 16>;  // element (row r, column c) at [c * 4 + r]
using Matrix3f = std::array<float, 9>;   // the same, 3x3

Matrix4f identityMatrix();
// a * b
Matrix4f multiply(const Matrix4f& a, const Matrix4f& b);
// m * T(x, y, z), m * S(x, y, z), m * R(degrees about the axis), as glTranslatef/glScalef/glRotatef.
Matrix4f translated(const Matrix4f& m, float x, float y, float z);
Matrix4f scaled(const Matrix4f& m, float x, float y, float z);
Matrix4f rotated(const Matrix4f& m, float degrees, float x, float y, float z);
// m times gluPerspective's matrix (built in double, handed over as floats); m itself when the
// arguments make no matrix (zero depth range, aspect or angle), as gluPerspective does.
Matrix4f perspectiveApplied(const Matrix4f& m, double fovyDegrees, double aspect, double zNear, double zFar);
// m times gluLookAt's matrix (built in float) and its translation by -eye.
Matrix4f lookAtApplied(const Matrix4f& m, double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                       double centerZ, double upX, double upY, double upZ);

// m * (x, y, z, w)
std::array<float, 4> transformPoint(const Matrix4f& m, const std::array<float, 4>& p);
// The inverse transpose of m's upper 3x3, which takes normals into eye space; the identity
// when that part cannot be inverted.
Matrix3f normalMatrix(const Matrix4f& m);

}  // namespace draw
