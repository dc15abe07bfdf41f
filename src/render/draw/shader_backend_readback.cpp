// The shader backend's reads into buffer objects: always RGBA, the one layout every OpenGL ES
// driver reads, made into the caller's layout when the pixels are taken.

#include <cstdint>

#include "platform/gl3_entry_points.h"
#include "render/draw/pixel_rows.h"
#include "render/draw/shader_backend.h"

namespace draw {

namespace {

constexpr int kReadComponents = 4;

}  // namespace

bool ShaderBackend::createPendingRead(PendingRead& read, int width, int height, PixelFormat format) {
    read = PendingRead{};
    if (width <= 0 || height <= 0 || !gl3::mapsBuffersForReading()) return false;
    GLuint buffer = 0;
    gl3::genBuffers(1, &buffer);
    if (!buffer) return false;
    const auto bytes = static_cast<GLsizeiptr>(width) * height * kReadComponents;
    gl3::bindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    gl3::bufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    gl3::bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    read.buffer = buffer;
    read.width = width;
    read.height = height;
    read.format = format;
    return true;
}

void ShaderBackend::deletePendingRead(PendingRead& read) {
    if (read.buffer) gl3::deleteBuffers(1, &read.buffer);
    read = PendingRead{};
}

void ShaderBackend::startRead(PendingRead& read, int x, int y) {
    flushBatch();
    gl3::bindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
    gl3::pixelStorei(GL_PACK_ALIGNMENT, 4);
    // With a pack buffer bound the last argument is an offset into it.
    gl3::readPixels(x, y, read.width, read.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl3::bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

bool ShaderBackend::finishRead(PendingRead& read, void* pixels) {
    const auto bytes = static_cast<GLsizeiptr>(read.width) * read.height * kReadComponents;
    gl3::bindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
    const void* mapped = gl3::mapBufferRange(GL_PIXEL_PACK_BUFFER, 0, bytes, GL_MAP_READ_BIT);
    bool whole = false;
    if (mapped) {
        copyRowsTopFirst(static_cast<const uint8_t*>(mapped), kReadComponents, read.width, read.height,
                         read.format == PixelFormat::Rgb ? 3 : 4, static_cast<uint8_t*>(pixels));
        // False when the buffer's contents were lost while mapped.
        whole = gl3::unmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
    }
    gl3::bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return whole;
}

}  // namespace draw
