#pragma once
// What one glyph list of the outline font draws, kept beside the lists so that a call whose
// solid cannot reach a pixel can be left out (render/glyph_call.h).

#include "render/view_volume.h"

struct GlyphSolid {
    // The list draws filled faces (front, back, walls). Without faces it only moves.
    bool hasFaces = false;
    // The faces' extent: the outline's x and y, z from the back face to the front (z = 0).
    ObjectBox box{};
    // The list's move of the current position along x, after the faces.
    float advance = 0;
    // The current normal the list leaves behind (when it has faces): its last wall's.
    float endNormal[3] = {0, 0, 0};
};
