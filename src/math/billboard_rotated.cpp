#include "math/billboard.h"
#include "math/billboard_quad.h"

void billboardRotated(double angle, double sx, double sy) {
    billboard_detail::faceViewer(sx, sy);
    glRotatef(static_cast<GLfloat>(angle), 0.0f, 0.0f, 1.0f);
    billboard_detail::drawSquare(1.0f, 1.0f);
}
