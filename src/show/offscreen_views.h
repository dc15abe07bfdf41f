#pragma once
// Copies of the pictures a frame draws off screen and never shows as they are: the main
// scene before composition, its glow squares, the second scene and its glow square, and the
// fluid's image. Taken while the frame draws them, for a person studying how the frame is
// made (the capture's --views).

#include <cstdint>
#include <string>
#include <vector>

struct OffscreenPicture {
    std::string name;  // a file-name part: "main-scene", "main-glow", ...
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows from the bottom, as GL keeps them
};

struct OffscreenViews {
    std::vector<OffscreenPicture> pictures;  // in the order the frame draws them
};

// Keeps a copy of pixels (RGB, rows from the bottom).
void keepView(OffscreenViews& views, const char* name, int width, int height, const uint8_t* rgb);
// Keeps a copy of the lower-left width x height pixels of the framebuffer being drawn.
void keepFramebufferView(OffscreenViews& views, const char* name, int width, int height);
