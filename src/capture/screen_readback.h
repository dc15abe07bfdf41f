#pragma once
// Reads the screen picture (the 800x600 framebuffer the window shows) as RGB rows from the
// top, whatever pixel-transfer and packing state the show has left; that state is restored.

#include <cstdint>
#include <vector>

#include "platform/framebuffer_target.h"

void readScreen(const platform::FramebufferTarget& screen, std::vector<uint8_t>& rgb);
