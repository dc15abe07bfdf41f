#pragma once
// Shared steps of the billboards: keep only the translation of the modelview matrix, then
// draw the base square with the given texture range.

#include <GL/gl.h>

namespace billboard_detail {

// Replaces the rotation part of the modelview matrix by the identity (the translation and
// the last row stay) and scales by (sx, sy, 0).
inline void faceViewer(double sx, double sy) {
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    m[0] = m[5] = m[10] = 1.0f;
    m[1] = m[2] = m[4] = m[6] = m[8] = m[9] = 0.0f;
    glLoadMatrixf(m);
    glScalef(static_cast<GLfloat>(sx), static_cast<GLfloat>(sy), 0.0f);
}

// The square (-1,-1)..(1,1), counter-clockwise, texture (0,0)..(su,sv).
inline void drawSquare(GLfloat su, GLfloat sv) {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2f(su, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(su, sv);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, sv);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
}

}  // namespace billboard_detail
