#pragma once
// Small stand-ins for the show's pictures, written as real JPEG files (libjpeg-turbo), so
// that tests can run the demo object's init and the frame pipeline in a scratch folder.

#include <cstdint>
#include <functional>
#include <string>

// Writes a width x height RGB JPEG whose pixel (x, y) (y = 0 at the top) is colour(x, y).
bool writeTestJpeg(const std::string& path, int width, int height,
                   const std::function<void(int x, int y, uint8_t rgb[3])>& colour);

// Creates folder/textures/ with every picture the show loads: "512c.jpg" at 512x512, the
// others at 64x64, each a distinct smooth pattern; "superfilm3.jpg" is a dark grain.
bool writeShowTextures(const std::string& folder, std::string& error);
