#include "math/billboard.h"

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
