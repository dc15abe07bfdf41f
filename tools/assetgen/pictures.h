#pragma once
// The show's pictures, one drawing function each. Every function is deterministic: its own
// fixed seeds, no clock, no state.

#include <string>

#include "lettering.h"
#include "raster.h"

// Film grain overlay: black with faint grain, sparse bright dust, hairs and vertical
// scratches. Tiles without seams (it is drawn tiled twice across the picture).
Raster drawFilmGrain();

// A 512x512 colour test pattern (uploaded by the show but never drawn visibly).
Raster drawPatternCard();

// Sphere environment map: the surroundings as reflected in a mirror ball seen head on; sky
// with clouds and a sun at the top, a bright horizon, distant hills, dark ground below.
Raster drawEnvironmentMap();

// Leaf colour and leaf mask. The leaf stands upright, stem at the bottom row and tip near the
// top (the texture's v runs from the bottom row up). The mask is white inside, black outside.
Raster drawLeafColour();
Raster drawLeafMask();

// Soft round spot: white in the middle, fading smoothly to black before the edge.
Raster drawSoftSpot();

// Bright round shape with a soft edge on black (the closing wipe).
Raster drawRoundShape();

// Eight rows of white text on black, each row an eighth of the height.
Raster drawTextRows(const Lettering& face);

// One name in white on black, filling a 2:1 plate.
Raster drawNamePlate(const Lettering& face, const std::string& name);

// The title emblem "Halvex 3".
Raster drawLogo(const Lettering& face);
