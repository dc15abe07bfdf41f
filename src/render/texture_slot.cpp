#include "render/texture_slot.h"

void bindTextureSlot(const RenderContext& ctx, int slot) {
    const long long index =
        slot < kAbsoluteSlotStart ? static_cast<long long>(slot) + ctx.textureSlotBase : static_cast<long long>(slot);
    const GLuint name = index >= 0 && index < kTextureSlotCount ? ctx.textureSlots[index] : 0;
    glBindTexture(GL_TEXTURE_2D, name);
}
