// Stand-in for the second scene sequence until it exists: the visibility test, the band of
// the pbuffer it clears and draws in, its camera, the fluid image as a green backdrop, and
// the copy of the band into slot 200.

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "math/billboard.h"
#include "math/random.h"
#include "math/scalar.h"
#include "render/draw_state.h"
#include "render/render_context.h"
#include "show/main_demo.h"
#include "show/texture_slot.h"

void MainDemo::renderSecondSequence(RenderContext& ctx, const double& level) {
    if (level < 0.001) return;
    const double T = demoTime;
    const double f = clamp01((T - 192.5) * 0.22);
    const double k = 1.3 * (1 - f * f);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    uploadImage(slotTexture(ctx, textureBase + 800), 64, 64, fluid.fluidImage.data());
    reseedRandom(1000);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glScissor(0, 85, 512, 335);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    resetDrawState();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);

    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.5 * std::sin(0.2 * T), 0.6 * std::cos(0.26 * T), 0.6 * std::sin(-0.3 * T), 4, 0, 0, 0,
              0.4 * std::sin(0.6 * T), 1);

    glPushMatrix();
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    bindTextureSlot(ctx, textureBase + 800);
    glEnable(GL_TEXTURE_2D);
    glTranslatef(4.0f, 0.0f, 0.0f);
    glColor3f(static_cast<float>(0.08526 * k), static_cast<float>(0.735 * k), static_cast<float>(0.1372 * k));
    billboard(3, 3);
    glPopMatrix();

    glPopMatrix();
    glPopAttrib();
    copyToTexture(slotTexture(ctx, textureBase + 200), 512, 512);
    glDisable(GL_SCISSOR_TEST);
}
