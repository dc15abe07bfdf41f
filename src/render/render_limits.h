#pragma once
// Whether the driver can draw a frame of a given size: the picture at the render scale (and
// the supersampling factor) needs renderbuffers, viewports and textures of that size, and the
// main-scene texture a little more (1024/800 of the picture's width).

#include <string>

struct GlSizeLimits {
    int maxTexture = 0;       // GL_MAX_TEXTURE_SIZE
    int maxRenderbuffer = 0;  // GL_MAX_RENDERBUFFER_SIZE
    int maxViewportWidth = 0;   // GL_MAX_VIEWPORT_DIMS
    int maxViewportHeight = 0;
};

// The limits of the current GL context.
GlSizeLimits queryGlSizeLimits();

// The smallest frame the show is drawn into.
inline constexpr int kMinFrameWidth = 320;
inline constexpr int kMinFrameHeight = 240;

// Why a frameWidth x frameHeight frame whose 4:3 picture is drawn supersample times larger
// cannot be made with these limits, naming the limit; empty when it can.
std::string renderSizeProblem(const GlSizeLimits& limits, int frameWidth, int frameHeight, int supersample);
