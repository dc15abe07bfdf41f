#pragma once
// A small stand-in effect that runs the real path of every frame until the show's frame
// pipeline exists: it draws a scene into the off-screen buffer, copies it into a texture,
// draws that texture on the window, and shows the music spectrum as bars.

#include <GL/gl.h>

#include "show/effect.h"

class PlaceholderEffect final : public Effect {
public:
    void setTime(const double& t) override { time_ = t; }
    void render(double& dt, Pbuffer& target, RenderContext& ctx, FrameInput& input) override;
    void reserved1() override {}
    void init(RenderContext& ctx) override;
    void reserved2() override {}

private:
    double time_ = 0.0;
    GLuint sceneTexture_ = 0;
};
