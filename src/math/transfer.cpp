#include "math/billboard.h"
#include "render/render_context.h"

namespace {

// The blocks are tightly packed (no row padding); the GL default of 4-byte rows is kept for
// everyone else by restoring it afterwards.
class PixelAlignment {
public:
    explicit PixelAlignment(GLenum which) : which_(which) {
        glGetIntegerv(which_, &saved_);
        glPixelStorei(which_, 1);
    }
    ~PixelAlignment() { glPixelStorei(which_, saved_); }
    PixelAlignment(const PixelAlignment&) = delete;
    PixelAlignment& operator=(const PixelAlignment&) = delete;

private:
    GLenum which_;
    GLint saved_ = 4;
};

}  // namespace

void copyToTexture(GLuint texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
}

void readBack(GLuint texture, int width, int height, uint8_t* pixels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    PixelAlignment packed(GL_PACK_ALIGNMENT);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
}

void uploadImage(GLuint texture, int width, int height, const uint8_t* pixels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    PixelAlignment packed(GL_UNPACK_ALIGNMENT);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
}

void bindTextureSlot(const RenderContext& ctx, int slot) {
    const long long index =
        slot < kAbsoluteSlotStart ? static_cast<long long>(slot) + ctx.textureSlotBase : static_cast<long long>(slot);
    // A slot outside the table binds the default texture, like a slot that was never filled.
    const GLuint name = index >= 0 && index < kTextureSlotCount ? ctx.textureSlots[index] : 0;
    glBindTexture(GL_TEXTURE_2D, name);
}
