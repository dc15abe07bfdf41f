/*
 * Fades by drawing one grey quad over the finished picture, and reports a music track that ends
 * early once per FadeState.
 */
#include "shell/fade.h"

#include <cstdio>

#include "math/billboard.h"
#include "math/scalar.h"
#include "render/draw/draw.h"
#include "shell/frame_loop.h"

void darkenFrame(double f) {
    draw::pushAttrib(draw::AttribGroup::All);
    draw::pushMatrix();
    draw::loadIdentity();
    draw::lookAt(0.0, 3.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    draw::enable(draw::Cap::Blend);
    // The quad adds no colour of its own: the picture is scaled by one minus the grey, so f = 0.25
    // keeps 75 % of each channel.
    draw::blendFunc(draw::Blend::Zero, draw::Blend::OneMinusSrcColor);
    draw::disable(draw::Cap::Lighting);
    const auto g = static_cast<float>(f);
    draw::color(g, g, g);
    draw::disable(draw::Cap::Texture2D);
    // Half-size 50 x 50 at distance 3 covers the whole view.
    billboardRotated(0.0, 50.0, 50.0);
    draw::popMatrix();
    draw::popAttrib();
}

void sayWhereShortMusicEndsTheShow(FadeState& state) {
    // The flag is set only when the line is printed, so calls before the music's end is known
    // leave it pending.
    if (state.shortMusicSaid || !musicEndsTheShow()) return;
    state.shortMusicSaid = true;
    std::fprintf(stderr, "halvex3: the music ends at %.2f s, before the show's end at %.2f s: the show ends there\n",
                 musicEndTime(), kEndTime);
}
