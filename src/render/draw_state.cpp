/*
 * Brings the drawing layer to plain white without light, texture or blending; matrices, depth and
 * fog settings stay.
 */
#include "render/draw_state.h"

#include "render/draw/draw.h"

void resetDrawState() {
    draw::disable(draw::Cap::Blend);
    draw::disable(draw::Cap::Lighting);
    draw::disable(draw::Cap::ColorMaterial);
    draw::disable(draw::Cap::Light0);
    draw::disable(draw::Cap::Texture2D);
    draw::color(1.0f, 1.0f, 1.0f, 1.0f);
}
