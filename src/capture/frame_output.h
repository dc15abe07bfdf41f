#pragma once
// The frames a capture keeps. The screen picture is placed in a frame of the asked size,
// centred with black around it; when the picture was drawn N times larger than it appears
// in the frame, each NxN block is averaged on the GPU (a box filter) before the read-back,
// so only the frame's own pixels cross to the CPU. Everything is made once at the start and
// reused for every frame.
//
// Where the driver has pixel buffer objects a frame's read is only started, and the frame is
// taken one frame later: the driver copies it while the show draws the next one, and the CPU
// seldom waits for the copy. Without them each frame is read at once.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framebuffer_target.h"
#include "render/draw/draw.h"

struct FrameOutput {
    int frameWidth = 0;
    int frameHeight = 0;
    int supersample = 1;
    int pictureX = 0;  // where the picture lands in the frame, from the lower left
    int pictureY = 0;
    int pictureWidth = 0;  // the picture's size in the frame
    int pictureHeight = 0;
    platform::FramebufferTarget frame;  // only when the frame is not the screen picture itself
    draw::Name pictureCopy = 0;         // the screen picture as a texture, for the box filter
    draw::BoxFilter filter;
    // Two reads in the driver's memory taken in turn, or none when frames are read at once.
    draw::PendingRead reads[2];
    long started = 0;  // frames whose read was started
    long taken = 0;    // frames taken of them
    std::vector<uint8_t> readAtOnce;  // without pending reads: the frame started and not taken
};

// Makes what the frames need with the window's context current and the screen target of
// the given size in place. False with the reason when the driver cannot.
bool openFrameOutput(FrameOutput& output, int frameWidth, int frameHeight, int supersample,
                     const platform::FramebufferTarget& screen, std::string& error);
void closeFrameOutput(FrameOutput& output);

// The frame of the current screen picture as RGB rows from the top (frameWidth x frameHeight),
// read at once; rgb is resized once and then reused. Leaves the GL state and the screen
// target bound as found.
void readFrame(FrameOutput& output, const platform::FramebufferTarget& screen, std::vector<uint8_t>& rgb);

// Starts reading the frame of the current screen picture, as readFrame, without waiting for
// it. At most framesInFlight(output) frames are started and not taken: take one first.
void startFrameRead(FrameOutput& output, const platform::FramebufferTarget& screen);
// How many frames may be started and not taken: 2 with pending reads, 1 without.
int framesInFlight(const FrameOutput& output);
// Frames started and not taken yet.
int framesWaiting(const FrameOutput& output);
// The oldest frame started and not taken, as readFrame gives it. False when none waits or the
// driver could not give the pixels back.
bool takeFrame(FrameOutput& output, std::vector<uint8_t>& rgb);
