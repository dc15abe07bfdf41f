#pragma once
// Reads the screen picture (the 800x600 framebuffer the window shows) as RGB rows from the
// top, whatever pixel-transfer and packing state the show has left; that state is restored.

#include <cstdint>
#include <vector>

#include "platform/framebuffer_target.h"
#include "render/draw/draw.h"

// Reads at once: the driver finishes the picture first and the CPU waits for it.
void readScreen(const platform::FramebufferTarget& screen, std::vector<uint8_t>& rgb);

// Starts the same read into read (made with draw::createPendingRead for the screen's size,
// RGB) and returns without waiting; draw::finishRead gives the rows, from the top, later.
void startScreenRead(const platform::FramebufferTarget& screen, draw::PendingRead& read);
