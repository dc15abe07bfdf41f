/*
 * Keeps its own clock: render adds dt to time_, or setTime moves it, and the cube's pose, the
 * background and the progress strip follow from that value alone. The average of the low spectrum
 * entries sets the cube's size. The picture reaches the window through sceneTexture_, so init must
 * have run with a current GL context before the first render, and the copy must be taken before
 * drawing switches to the window.
 */
#include "show/placeholder_effect.h"

#include <GL/glu.h>

#include <cmath>

#include "render/pbuffer.h"
#include "render/render_context.h"
#include "shell/frame_input.h"

namespace {

constexpr int kSceneSize = 512;
constexpr int kFilmGrainSlot = 90000;
constexpr double kShowLength = 191.15;

// size is half an edge, because the corners lie at ±1: 1.2 gives a cube 2.4 wide. Every face winds
// counter-clockwise seen from outside, so back-face culling would keep the outer sides.
void drawCube(double size) {
    static const GLfloat faces[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
    };
    static const GLfloat colours[6][3] = {{1.0f, 0.3f, 0.2f}, {0.2f, 0.8f, 0.4f}, {0.3f, 0.5f, 1.0f},
                                          {1.0f, 0.9f, 0.2f}, {0.9f, 0.3f, 0.9f}, {0.2f, 0.9f, 0.9f}};
    const auto s = static_cast<GLfloat>(size);
    glBegin(GL_QUADS);
    for (int f = 0; f < 6; ++f) {
        glColor3fv(colours[f]);
        for (const auto& v : faces[f]) glVertex3f(v[0] * s, v[1] * s, v[2] * s);
    }
    glEnd();
}

// Emits four vertices only; the caller must have a GL_QUADS block open and the colour set.
void drawRect(float x0, float y0, float x1, float y1) {
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
}

}  // namespace

void PlaceholderEffect::init(RenderContext&) {
    glGenTextures(1, &sceneTexture_);
    glBindTexture(GL_TEXTURE_2D, sceneTexture_);
    // Null pixels reserve storage without filling it, so the contents are undefined until render
    // makes its first copy.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kPbufferSize, kPbufferSize, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps; with none supplied the texture would be
    // incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void PlaceholderEffect::render(double& dt, Pbuffer& target, RenderContext& ctx, FrameInput& input) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    time_ += dt;
    input.publishedTime = time_;
    ctx.frameInput = &input;
    ctx.frameDt = dt;

    double bass = 0.0;
    for (int i = 0; i < 16; ++i) bass += input.spectrum[i];
    bass /= 16.0;

    // Off screen: a spinning cube that swells with the bass, on a slowly changing ground.
    usePbuffer(ctx, target, kSceneSize);
    const double hue = time_ / kShowLength;
    // Runs from (0.1, 0.05, 0.3) at time 0 to (0.3, 0.05, 0.1) at kShowLength.
    glClearColor(static_cast<GLfloat>(0.1 + 0.2 * hue), 0.05f, static_cast<GLfloat>(0.3 - 0.2 * hue), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    gluLookAt(0.0, 0.0, 6.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glRotated(time_ * 40.0, 0.3, 1.0, 0.1);
    glRotated(time_ * 23.0, 1.0, 0.0, 0.0);
    // A bass average of 0.5 gives 1.2 + 0.75 = 1.95.
    drawCube(1.2 + 1.5 * bass);
    glBindTexture(GL_TEXTURE_2D, sceneTexture_);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kSceneSize, kSceneSize);

    // On the window: the copied picture, the film grain over it, the spectrum and the
    // position in the show.
    useWindow(ctx, target);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 800.0, 0.0, 600.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // The copy fills only the lower-left kSceneSize square of the larger texture, so the
    // coordinates stop at its edge.
    const float used = static_cast<float>(kSceneSize) / kPbufferSize;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, sceneTexture_);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(100.0f, 0.0f);
    glTexCoord2f(used, 0.0f);
    glVertex2f(700.0f, 0.0f);
    glTexCoord2f(used, used);
    glVertex2f(700.0f, 600.0f);
    glTexCoord2f(0.0f, used);
    glVertex2f(100.0f, 600.0f);
    glEnd();

    // Name 0 means that no grain texture exists, and the layer is skipped.
    if (const GLuint grain = ctx.textureSlots[kFilmGrainSlot]) {
        glBindTexture(GL_TEXTURE_2D, grain);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glColor3f(0.4f, 0.4f, 0.4f);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(2.0f, 0.0f);
        glVertex2f(800.0f, 0.0f);
        glTexCoord2f(2.0f, 2.0f);
        glVertex2f(800.0f, 600.0f);
        glTexCoord2f(0.0f, 2.0f);
        glVertex2f(0.0f, 600.0f);
        glEnd();
        glDisable(GL_BLEND);
    }
    glDisable(GL_TEXTURE_2D);

    glBegin(GL_QUADS);
    const float barWidth = 800.0f / 512.0f;
    for (int i = 0; i < 512; ++i) {
        const float v = input.spectrum[i];
        glColor3f(0.3f + 0.7f * v, 1.0f - 0.5f * i / 512.0f, 0.4f + 0.6f * i / 512.0f);
        // The square root lifts quiet entries: v = 0.25 gives 4 + 120 = 124 units, and silence
        // still shows 4. v must not be negative.
        drawRect(i * barWidth, 0.0f, (i + 0.8f) * barWidth, 4.0f + 240.0f * std::sqrt(v));
    }
    glColor3f(1.0f, 1.0f, 1.0f);
    // At time 95.575 the strip is 400 units wide; fmin holds it at 800 after the end.
    drawRect(0.0f, 592.0f, static_cast<float>(800.0 * std::fmin(time_ / kShowLength, 1.0)), 600.0f);
    glEnd();

    // Leave the window with the scene projection, as the show's passes do.
    loadSceneProjection(ctx);
    // The attribute stack does not hold matrices, so this pop leaves the projection just loaded in
    // place.
    glPopAttrib();
}
