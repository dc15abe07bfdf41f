#include <GL/gl.h>

#include "math/billboard.h"

void billboardRotated(double angle, double sx, double sy) {
    // Keep only the translation (and the projective column) of the modelview matrix, so the
    // quad faces the viewer wherever the camera looks from.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    m[0] = m[5] = m[10] = 1.0f;
    m[1] = m[2] = m[4] = m[6] = m[8] = m[9] = 0.0f;
    glLoadMatrixf(m);
    // Scaling before rotating stretches a rotated quad along the screen axes.
    glScalef(static_cast<GLfloat>(sx), static_cast<GLfloat>(sy), 0.0f);
    glRotatef(static_cast<GLfloat>(angle), 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
}
