#include "render/render_context.h"

#include <GL/glu.h>

#include <cstdlib>
#include <new>

int32_t gDisplayMode = 2;

TextureSlotTable::TextureSlotTable()
    : names_(static_cast<GLuint*>(std::calloc(kTextureSlotCount, sizeof(GLuint)))) {
    if (!names_) throw std::bad_alloc();
}

TextureSlotTable::~TextureSlotTable() { std::free(names_); }

RenderContext::RenderContext() {
    gDisplayMode = 2;
    initCg();
}

RenderContext& renderContext() {
    // Never destroyed: the show's last frames and its teardown may still use it.
    static RenderContext* context = new RenderContext();
    return *context;
}

void RenderContext::callLoadingHook(double value) const {
    if (loadingHook) loadingHook(value);
}

void RenderContext::applyCamera() const {
    gluLookAt(cameraEye.x, cameraEye.y, cameraEye.z, cameraCenter.x, cameraCenter.y, cameraCenter.z,
              cameraUp.x, cameraUp.y, cameraUp.z);
}

void RenderContext::applyLight() const {
    const GLfloat position[4] = {static_cast<GLfloat>(lightDirection.x), static_cast<GLfloat>(lightDirection.y),
                                 static_cast<GLfloat>(lightDirection.z), 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    const GLfloat ambient[4] = {static_cast<GLfloat>(lightAmbient[0]), static_cast<GLfloat>(lightAmbient[1]),
                                static_cast<GLfloat>(lightAmbient[2]), 0.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

void RenderContext::applyMaterial() const {
    const GLfloat ambient[4] = {static_cast<GLfloat>(materialAmbient[0]), static_cast<GLfloat>(materialAmbient[1]),
                                static_cast<GLfloat>(materialAmbient[2]), static_cast<GLfloat>(materialAlpha)};
    const GLfloat diffuse[4] = {static_cast<GLfloat>(materialDiffuse[0]), static_cast<GLfloat>(materialDiffuse[1]),
                                static_cast<GLfloat>(materialDiffuse[2]), static_cast<GLfloat>(materialAlpha)};
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT);
    glColor4fv(ambient);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glColor4fv(diffuse);
    glDisable(GL_COLOR_MATERIAL);
    // Mesa applies a colour still pending in its vertex buffer under the *next* colour-material
    // mode, so the ambient colour would land in the diffuse slot and the front ambient would
    // keep whatever colour was current before. Latch both explicitly; the current colour stays
    // at the diffuse colour.
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
}
