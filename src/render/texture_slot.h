#pragma once
// Texture slots: textures are named by slot numbers into the render context's table. Slots
// below the absolute range are relative to the context's slot base; from there on they are
// absolute.

#include "render/draw/draw.h"
#include "render/render_context.h"

// The texture object behind a slot number.
inline draw::Name slotTexture(const RenderContext& ctx, int slot) {
    return ctx.textureSlots[slot < kAbsoluteSlotStart ? slot + ctx.textureSlotBase : slot];
}

// Binds the slot's texture for 2D texturing; a slot outside the table binds the default
// texture, like a slot that was never filled.
void bindTextureSlot(const RenderContext& ctx, int slot);
