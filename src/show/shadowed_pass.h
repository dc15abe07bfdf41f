#pragma once
// The off-screen pass of the main scene: a depth phase from a light camera and a lit phase
// from the eye camera, both drawn through callbacks, the lit picture copied into a texture.
// No shader program exists, so the Cg calls keep their place and change nothing: the scene
// is drawn by the fixed-function pipeline and the depth phase draws nothing.

#include <cstdint>

#include "common/vec3.h"

struct RenderContext;
struct Pbuffer;

using PassCallback = void (*)(RenderContext&);

struct PassCamera {
    Vec3 eye;
    Vec3 center;
    Vec3 up;
};

struct PixelSize {
    int width = 0;
    int height = 0;
};

// Viewport of the lit phase for an output width and display mode.
PixelSize shadowedPassViewport(int displayMode, int outputWidth);
// Size of the lower-left block copied into the output slot.
PixelSize shadowedPassCopySize(int outputWidth, int displayMode);

void renderShadowedPass(RenderContext& ctx, Pbuffer& target, PassCallback depthCallback, PassCallback sceneCallback,
                        int shadowSlot, int shadowSize, int programIndex, const PassCamera& eyeCamera,
                        const PassCamera& lightCamera, uint8_t toPbuffer, int outputWidth, int outputSlot);

// The lit-phase callback of the frame: draws the main scene of the MainDemo registered in
// gCurrentDemo at its demo time, then refreshes slot 2 with the pattern pixels.
void mainSceneCallback(RenderContext& ctx);
