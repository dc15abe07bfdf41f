/*
 * Draws camera-facing squares; faceViewer must run first, because it loads the matrix that the
 * rotation and the square build on.
 */
#include "math/billboard.h"

#include "math/billboard_quad.h"
#include "render/draw/draw.h"

void billboardTiled(double angle, double sx, double sy) {
    billboard_detail::faceViewer(sx, sy);
    draw::rotate(static_cast<float>(angle), 0.0f, 0.0f, 1.0f);
    billboard_detail::drawSquare(2.0f, 2.0f);
}

void billboard(double sx, double sy) {
    billboard_detail::faceViewer(sx, sy);
    billboard_detail::drawSquare(1.0f, 1.0f);
}
