#pragma once
// The billboard that shows a screen-sized picture from the lower-left corner of a 1024x1024
// texture (every side scaled with the picture): which part of the texture it shows depends
// on the output format of the process (gDisplayMode) and on the render scale.

// Like billboardTiled (math/billboard.h), with the texture range of the used part.
void billboardScreen(int pictureWidth, double angle, double sx, double sy);
