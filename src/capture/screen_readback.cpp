#include "capture/screen_readback.h"

#include <cstring>

namespace {

// Runs read with tight rows, no scale or bias, and screen's colour buffer as the source; the
// show's own pixel state and read framebuffer binding are left for the caller to restore.
template <typename Read>
void withScreenAsSource(const platform::FramebufferTarget& screen, Read read) {
    draw::pushClientAttrib(draw::ClientAttribGroup::PixelStore);
    draw::pushAttrib(draw::AttribGroup::PixelMode);
    draw::pixelStore(draw::PixelStore::PackAlignment, 1);
    draw::pixelStore(draw::PixelStore::PackRowLength, 0);
    draw::pixelStore(draw::PixelStore::PackSkipRows, 0);
    draw::pixelStore(draw::PixelStore::PackSkipPixels, 0);
    draw::pixelStore(draw::PixelStore::PackSwapBytes, 0);
    draw::pixelStore(draw::PixelStore::PackLsbFirst, 0);
    draw::resetPixelTransfer();
    draw::bindFramebuffer(draw::FramebufferBinding::Read, screen.framebuffer);
    draw::readBuffer(draw::ColorBuffer::Attachment0);
    read();
    draw::popAttrib();
    draw::popClientAttrib();
}

}  // namespace

void readScreen(const platform::FramebufferTarget& screen, std::vector<uint8_t>& rgb) {
    const size_t rowBytes = static_cast<size_t>(screen.width) * 3;
    // Read straight into the caller's buffer, which lives from frame to frame, and turned
    // upside down in place: no 1.4 MB buffer to allocate and fault in every frame.
    rgb.resize(rowBytes * static_cast<size_t>(screen.height));
    withScreenAsSource(screen, [&] {
        draw::readPixels(0, 0, screen.width, screen.height, draw::PixelFormat::Rgb, rgb.data());
    });

    std::vector<uint8_t> row(rowBytes);
    for (int y = 0, z = screen.height - 1; y < z; ++y, --z) {
        uint8_t* top = rgb.data() + static_cast<size_t>(y) * rowBytes;
        uint8_t* bottom = rgb.data() + static_cast<size_t>(z) * rowBytes;
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
}

void startScreenRead(const platform::FramebufferTarget& screen, draw::PendingRead& read) {
    withScreenAsSource(screen, [&] { draw::startRead(read, 0, 0); });
}
