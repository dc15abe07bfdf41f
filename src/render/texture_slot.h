#pragma once
// The texture object behind a slot number, by the same rule as bindTextureSlot: slots below
// the absolute range are relative to the context's slot base.

#include "render/render_context.h"

inline GLuint slotTexture(const RenderContext& ctx, int slot) {
    return ctx.textureSlots[slot < kAbsoluteSlotStart ? slot + ctx.textureSlotBase : slot];
}
