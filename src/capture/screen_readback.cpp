#include "capture/screen_readback.h"

#include <cstring>

void readScreen(const platform::FramebufferTarget& screen, std::vector<uint8_t>& rgb) {
    const size_t rowBytes = static_cast<size_t>(screen.width) * 3;
    // Read straight into the caller's buffer, which lives from frame to frame, and turned
    // upside down in place: no 1.4 MB buffer to allocate and fault in every frame.
    rgb.resize(rowBytes * static_cast<size_t>(screen.height));

    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    glPixelTransferi(GL_MAP_COLOR, 0);
    for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) glPixelTransferf(scale, 1.0f);
    for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS}) glPixelTransferf(bias, 0.0f);
    fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, screen.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, screen.width, screen.height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPopAttrib();
    glPopClientAttrib();

    std::vector<uint8_t> row(rowBytes);
    for (int y = 0, z = screen.height - 1; y < z; ++y, --z) {
        uint8_t* top = rgb.data() + static_cast<size_t>(y) * rowBytes;
        uint8_t* bottom = rgb.data() + static_cast<size_t>(z) * rowBytes;
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
}
