#pragma once
// Camera-facing quads, pixel transfers between framebuffer, textures and memory, and the
// 128x128 CPU blur of the glow images.

#include <cstdint>

#include "render/draw/draw.h"

// Each billboard replaces the rotation part of the modelview matrix by the identity, scales
// by (sx, sy), rotates by angle degrees about the view axis (not billboard), and draws the
// square (-1,-1)..(1,1). The modified matrix stays loaded: callers push and pop.
void billboardRotated(double angle, double sx, double sy);  // texture 0..1
void billboardTiled(double angle, double sx, double sy);    // texture 0..2
void billboard(double sx, double sy);                       // no rotation, texture 0..1

void copyToTexture(draw::Name texture, int width, int height);
void readBack(draw::Name texture, int width, int height, uint8_t* pixels);
// The lower-left width x height RGB pixels of the framebuffer being read, changing no state.
void readFramebuffer(int width, int height, uint8_t* pixels);
void uploadImage(draw::Name texture, int width, int height, const uint8_t* pixels);

// 128x128 RGB, rows bottom-up; src and dst may be the same block.
void blur128(const uint8_t* src, uint8_t* dst);
