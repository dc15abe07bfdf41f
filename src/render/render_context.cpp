#include "render/render_context.h"

#include "render/draw/draw.h"

#include <cstdlib>
#include <new>

int32_t gDisplayMode = 2;

TextureSlotTable::TextureSlotTable()
    : names_(static_cast<draw::Name*>(std::calloc(kTextureSlotCount, sizeof(draw::Name)))) {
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
    draw::lookAt(cameraEye.x, cameraEye.y, cameraEye.z, cameraCenter.x, cameraCenter.y, cameraCenter.z, cameraUp.x,
                 cameraUp.y, cameraUp.z);
}

void RenderContext::applyLight() const {
    const float position[4] = {static_cast<float>(lightDirection.x), static_cast<float>(lightDirection.y),
                               static_cast<float>(lightDirection.z), 0.0f};
    draw::lightPosition(position);
    const float ambient[4] = {static_cast<float>(lightAmbient[0]), static_cast<float>(lightAmbient[1]),
                              static_cast<float>(lightAmbient[2]), 0.0f};
    draw::lightModelAmbient(ambient);
    draw::enable(draw::Cap::Lighting);
    draw::enable(draw::Cap::Light0);
}

void RenderContext::applyMaterial() const {
    const float ambient[4] = {static_cast<float>(materialAmbient[0]), static_cast<float>(materialAmbient[1]),
                              static_cast<float>(materialAmbient[2]), static_cast<float>(materialAlpha)};
    const float diffuse[4] = {static_cast<float>(materialDiffuse[0]), static_cast<float>(materialDiffuse[1]),
                              static_cast<float>(materialDiffuse[2]), static_cast<float>(materialAlpha)};
    draw::enable(draw::Cap::ColorMaterial);
    draw::colorMaterial(draw::Face::Front, draw::MaterialColor::Ambient);
    draw::color(ambient[0], ambient[1], ambient[2], ambient[3]);
    draw::colorMaterial(draw::Face::Front, draw::MaterialColor::Diffuse);
    draw::color(diffuse[0], diffuse[1], diffuse[2], diffuse[3]);
    draw::disable(draw::Cap::ColorMaterial);
    // Mesa applies a colour still pending in its vertex buffer under the *next* colour-material
    // mode, so the ambient colour would land in the diffuse slot and the front ambient would
    // keep whatever colour was current before. Latch both explicitly; the current colour stays
    // at the diffuse colour.
    draw::material(draw::Face::Front, draw::MaterialColor::Ambient, ambient);
    draw::material(draw::Face::Front, draw::MaterialColor::Diffuse, diffuse);
}
