/*
 * Moves RGB pixels between the framebuffer, textures and caller memory. The functions that take a
 * texture leave it bound, while a scoped guard sets the row alignment around transfers to or from
 * memory and puts it back on return.
 */
#include "math/billboard.h"

#include "render/draw/draw.h"

namespace {

// The blocks are tightly packed (no row padding); the GL default of 4-byte rows is kept for
// everyone else by restoring it afterwards.
class PixelAlignment {
public:
    explicit PixelAlignment(draw::PixelStore which) : which_(which), saved_(draw::getPixelStore(which)) {
        // The old value is already in saved_ here. At alignment 4, a row of 5 RGB pixels (15
        // bytes) would take 16.
        draw::pixelStore(which_, 1);
    }
    ~PixelAlignment() { draw::pixelStore(which_, saved_); }
    PixelAlignment(const PixelAlignment&) = delete;
    PixelAlignment& operator=(const PixelAlignment&) = delete;

private:
    draw::PixelStore which_;
    int saved_ = 4;
};

}  // namespace

void copyToTexture(draw::Name texture, int width, int height) {
    draw::bindTexture(texture);
    // Overwrites part of level 0 from the framebuffer's lower-left corner; the texture must
    // already have storage of at least width by height.
    draw::copyTexSubImage2D(0, 0, 0, 0, width, height);
}

void readBack(draw::Name texture, int width, int height, uint8_t* pixels) {
    draw::bindTexture(texture);
    PixelAlignment packed(draw::PixelStore::PackAlignment);
    draw::readPixels(0, 0, width, height, draw::PixelFormat::Rgb, pixels);
}

void readFramebuffer(int width, int height, uint8_t* pixels) {
    PixelAlignment packed(draw::PixelStore::PackAlignment);
    // Fills 3 * width * height bytes, bottom row first.
    draw::readPixels(0, 0, width, height, draw::PixelFormat::Rgb, pixels);
}

void uploadImage(draw::Name texture, int width, int height, const uint8_t* pixels) {
    draw::bindTexture(texture);
    PixelAlignment packed(draw::PixelStore::UnpackAlignment);
    // Defines level 0 anew, so the size may differ from before.
    draw::texImage2D(draw::InternalFormat::Components3, width, height, draw::PixelFormat::Rgb, pixels);
}
