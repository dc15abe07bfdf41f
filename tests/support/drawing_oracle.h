#pragma once
// Draws one small picture through the drawing layer in a fresh headless context of a given
// kind, with the backend that kind draws with (fixed-function on a compatibility context,
// shaders on a core or ES context), into a fresh off-screen target, and reads it back.
// The tests compare the shader backend's pictures with the fixed-function backend's.

#include <functional>
#include <string>
#include <vector>

#include "platform/gl_profile.h"

// The name a test case drawn on this kind of context goes by: the backend that draws there
// ("Fixed" on a compatibility context, "Core", "Es").
const char* backendTestName(platform::GlProfile profile);

struct OraclePicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // bottom row first
};

// Runs draw with the target current, its viewport the whole target and its colour and depth
// cleared; false with the reason when the context or target cannot be made.
bool drawOraclePicture(platform::GlProfile profile, int width, int height, const std::function<void()>& draw,
                       OraclePicture& picture, std::string& error);

// Draws with two targets of the same context: the window's framebuffer and an off-screen
// target, switched between with the layer's words. windowDraw runs with the window's state
// current, targetDraw with the target's, then windowDraw again, so what one leaves in its
// state must not reach the other. Both pictures are read back.
bool drawOracleTargets(platform::GlProfile profile, int size, const std::function<void()>& windowDraw,
                       const std::function<void()>& targetDraw, OraclePicture& window, OraclePicture& target,
                       std::string& error);

struct PictureDifference {
    int largest = 0;         // the largest difference of one channel
    int pixelsOver = 0;      // pixels with a channel off by more than the tolerance
    double meanSigned = 0;   // mean of (b - a) over every channel of every pixel
};

PictureDifference comparePictures(const OraclePicture& a, const OraclePicture& b, int tolerance);
// The picture as a PPM-like text of the channel differences, for a failing case's message.
std::string differenceMap(const OraclePicture& a, const OraclePicture& b, int tolerance);
