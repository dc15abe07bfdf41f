/*
 * Appends pictures to a list as tightly packed RGB, copied from memory or read from the
 * framebuffer.
 */
#include "show/offscreen_views.h"

#include "math/billboard.h"

void keepView(OffscreenViews& views, const char* name, int width, int height, const uint8_t* rgb) {
    OffscreenPicture& picture = views.pictures.emplace_back();
    picture.name = name;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(rgb, rgb + static_cast<size_t>(width) * height * 3);
}

void keepFramebufferView(OffscreenViews& views, const char* name, int width, int height) {
    OffscreenPicture& picture = views.pictures.emplace_back();
    picture.name = name;
    picture.width = width;
    picture.height = height;
    // Sized before the read, which writes through a bare pointer: 800 x 600 takes 1,440,000 bytes.
    picture.rgb.resize(static_cast<size_t>(width) * height * 3);
    readFramebuffer(width, height, picture.rgb.data());
}
