#pragma once
// The fluid step and the glow feedback of the frame composition.

struct RenderContext;
struct Pbuffer;
struct FluidSolver;

// The frame's fluid step at demo time T (the time before the frame's advance): inside the
// fluid's window the four corners of the grid are stirred, the solver steps and its image
// is refreshed; outside it nothing changes.
void advanceFluid(FluidSolver& fluid, double T, double dt);

// Draws the previous content of the destination slot slightly shrunk and the source
// picture over it at the given opacity, in the lower-left size x size square of the
// pbuffer, and copies that square back into the destination slot. Applied every frame it
// gives a downsampled picture with a fading, contracting trail. The source is read as a
// picture of ctx.sourceWidth pixels. Leaves the pbuffer's context current.
void feedbackPass(RenderContext& ctx, Pbuffer& target, int sourceSlot, int destinationSlot, int size, double alpha);
