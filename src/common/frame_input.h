#pragma once
// The per-frame inputs of the effect, filled by the frame update before each render call.

struct FrameInput {
    double mouseX = 0.0;        // cleared to 0 for the duration of render
    double mouseY = 0.0;
    float spectrum[512] = {};   // the music spectrum of this frame
    double publishedTime = 0.0; // written back by render (the demo time), shown as "Aux:"
};
