#include "math/billboard.h"

#include "render/draw/draw.h"

void billboardRotated(double angle, double sx, double sy) {
    // Keep only the translation (and the projective column) of the modelview matrix, so the
    // quad faces the viewer wherever the camera looks from.
    float m[16];
    draw::getModelViewMatrix(m);
    m[0] = m[5] = m[10] = 1.0f;
    m[1] = m[2] = m[4] = m[6] = m[8] = m[9] = 0.0f;
    draw::loadMatrix(m);
    // Scaling before rotating stretches a rotated quad along the screen axes.
    draw::scale(static_cast<float>(sx), static_cast<float>(sy), 0.0f);
    draw::rotate(static_cast<float>(angle), 0.0f, 0.0f, 1.0f);
    draw::begin(draw::Primitive::Quads);
    draw::texCoord(0.0f, 0.0f);
    draw::vertex(-1.0f, -1.0f, 0.0f);
    draw::texCoord(1.0f, 0.0f);
    draw::vertex(1.0f, -1.0f, 0.0f);
    draw::texCoord(1.0f, 1.0f);
    draw::vertex(1.0f, 1.0f, 0.0f);
    draw::texCoord(0.0f, 1.0f);
    draw::vertex(-1.0f, 1.0f, 0.0f);
    draw::end();
}
