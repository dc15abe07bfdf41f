#include "math/screen_billboard.h"

#include "math/billboard_quad.h"
#include "render/draw/draw.h"
#include "render/render_context.h"
#include "render/render_scale.h"

namespace {

// The share of the screen texture (1024x1024 at the design size, every side scaled with the
// picture) that the 800x600 picture fills: the same at every render scale.
void screenPictureShare(float& su, float& sv) {
    su = static_cast<float>(screenShareAcross());
    sv = static_cast<float>(screenShareUp());
}

// The used part of a 1024x1024 texture that holds a screen-sized picture in its lower-left
// corner, by the output format of the process.
void screenTextureRange(int width, float& su, float& sv) {
    su = sv = 1.0f;
    if (width < 640) return;
    switch (gDisplayMode) {
    case -1:
        if (width == 640) {
            su = 0.625f;
            sv = 0.46875f;
        } else if (width == 800) {
            screenPictureShare(su, sv);
        }
        break;
    case 1:
        su = 0.625f;
        sv = 0.46875f;
        break;
    case 2:
        screenPictureShare(su, sv);
        break;
    case 3:
        su = 0.3125f;
        sv = 0.234375f;
        break;
    default:
        break;
    }
}

}  // namespace

void billboardScreen(int pictureWidth, double angle, double sx, double sy) {
    float su = 1.0f, sv = 1.0f;
    screenTextureRange(pictureWidth, su, sv);
    billboard_detail::faceViewer(sx, sy);
    draw::rotate(static_cast<float>(angle), 0.0f, 0.0f, 1.0f);
    billboard_detail::drawSquare(su, sv);
}
