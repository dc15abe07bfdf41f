/*
 * Range-checks a slot's table index before binding its texture.
 */
#include "render/texture_slot.h"

#include "render/draw/draw.h"

void bindTextureSlot(const RenderContext& ctx, int slot) {
    // Widened before adding, so the sum cannot overflow int.
    const long long index =
        slot < kAbsoluteSlotStart ? static_cast<long long>(slot) + ctx.textureSlotBase : static_cast<long long>(slot);
    const draw::Name name = index >= 0 && index < kTextureSlotCount ? ctx.textureSlots[index] : 0;
    draw::bindTexture(name);
}
