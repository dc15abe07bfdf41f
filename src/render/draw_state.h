#pragma once
// Disables blending, lighting, colour material, light 0 and 2D texturing, and sets the
// current colour to opaque white: the neutral state most drawing blocks start from.
void resetDrawState();
