#include "render/draw/shader_state.h"

namespace draw {

void restoreAttributes(AttribGroup group, const ShaderState& saved, ShaderState& state) {
    switch (group) {
    case AttribGroup::All: {
        // Every group GL saves: all but the matrix stacks, the client's pixel-store state and
        // the framebuffer bindings (the matrix mode is in the transform group and comes back).
        ShaderState restored = saved;
        restored.modelView = std::move(state.modelView);
        restored.projection = std::move(state.projection);
        restored.texture = std::move(state.texture);
        restored.pixelStore = state.pixelStore;
        restored.drawFramebuffer = state.drawFramebuffer;
        restored.readFramebuffer = state.readFramebuffer;
        state = std::move(restored);
        break;
    }
    case AttribGroup::Texture:
        state.boundTexture = saved.boundTexture;
        state.texEnv = saved.texEnv;
        state.sphereMapS = saved.sphereMapS;
        state.sphereMapT = saved.sphereMapT;
        for (Cap cap : {Cap::Texture1D, Cap::Texture2D, Cap::TextureGenS, Cap::TextureGenT})
            state.enabled[static_cast<std::size_t>(cap)] = saved.isOn(cap);
        break;
    case AttribGroup::PixelMode:
        // Pixel-transfer scale, bias and maps are always the identity here; the read buffer is
        // always the colour attachment.
        break;
    }
}

}  // namespace draw
