#pragma once
// The glow feedback of the frame composition.

struct RenderContext;
struct Pbuffer;

// Draws the previous content of the destination slot slightly shrunk and the source
// picture over it at the given opacity, in the lower-left size x size square of the
// pbuffer, and copies that square back into the destination slot. Applied every frame it
// gives a downsampled picture with a fading, contracting trail. The source is read as a
// picture of ctx.sourceWidth pixels. Leaves the pbuffer's context current.
void feedbackPass(RenderContext& ctx, Pbuffer& target, int sourceSlot, int destinationSlot, int size, double alpha);
