// Temporary stand-in for the JPEG texture loader while the real one is being written: it
// checks that the file can be opened and creates a small neutral texture in the slot.
// Deleted when the real loader (assets/texture_loader.cpp) is merged.

#include <GL/gl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/render_context.h"
#include "shell/startup_failure.h"

void RenderContext::loadJpegTexture(const char* path, int slot) {
    callLoadingHook(0.1);
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        const std::string text = std::string("Cannot open the texture file \"") + path + "\": " + std::strerror(errno);
        failStartup(text.c_str(), "ERROR", platform::MessageIcon::Stop, "");
    }
    std::fclose(file);
    const int index = slot < kAbsoluteSlotStart ? slot + textureSlotBase : slot;
    std::vector<unsigned char> pixels(64 * 64 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 2654435761u >> 26) & 0x1f);
    glGenTextures(1, &textureSlots[index]);
    glBindTexture(GL_TEXTURE_2D, textureSlots[index]);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}
