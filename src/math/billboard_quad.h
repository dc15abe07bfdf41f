#pragma once
// Shared steps of the billboards: keep only the translation of the modelview matrix, then
// draw the base square with the given texture range.

#include "render/draw/draw.h"

namespace billboard_detail {

// Replaces the rotation part of the modelview matrix by the identity (the translation and
// the last row stay) and scales by (sx, sy, 0).
inline void faceViewer(double sx, double sy) {
    float m[16];
    draw::getModelViewMatrix(m);
    m[0] = m[5] = m[10] = 1.0f;
    m[1] = m[2] = m[4] = m[6] = m[8] = m[9] = 0.0f;
    draw::loadMatrix(m);
    draw::scale(static_cast<float>(sx), static_cast<float>(sy), 0.0f);
}

// The square (-1,-1)..(1,1), counter-clockwise, texture (0,0)..(su,sv).
inline void drawSquare(float su, float sv) {
    draw::begin(draw::Primitive::Quads);
    draw::texCoord(0.0f, 0.0f);
    draw::vertex(-1.0f, -1.0f, 0.0f);
    draw::texCoord(su, 0.0f);
    draw::vertex(1.0f, -1.0f, 0.0f);
    draw::texCoord(su, sv);
    draw::vertex(1.0f, 1.0f, 0.0f);
    draw::texCoord(0.0f, sv);
    draw::vertex(-1.0f, 1.0f, 0.0f);
    draw::end();
}

}  // namespace billboard_detail
