#include "shell/fade.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "math/billboard.h"
#include "math/scalar.h"

void darkenFrame(double f) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.0, 3.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glDisable(GL_LIGHTING);
    const auto g = static_cast<GLfloat>(f);
    glColor3f(g, g, g);
    glDisable(GL_TEXTURE_2D);
    // Half-size 50 x 50 at distance 3 covers the whole view.
    billboardRotated(0.0, 50.0, 50.0);
    glPopMatrix();
    glPopAttrib();
}
