// The light and material helpers the scenes light their stems and letters with: the two
// material colours must end up in the front material whatever colour was current before.

#include "scenes/scene_test_support.h"

namespace {

using namespace scenes_test;
using LightingGL = SceneTest;

TEST_F(LightingGL, MaterialLatchesAmbientAndDiffuseIntoTheFrontMaterial) {
    auto ctx = makeContext();
    ctx->materialAmbient[0] = 0.1;
    ctx->materialAmbient[1] = 0.2;
    ctx->materialAmbient[2] = 0.3;
    ctx->materialDiffuse[0] = 0.6;
    ctx->materialDiffuse[1] = 0.5;
    ctx->materialDiffuse[2] = 0.4;
    // The plants' set-up leaves green current just before it applies the material.
    glColor3f(0, 1, 0);
    ctx->applyMaterial();

    GLfloat ambient[4], diffuse[4], current[4];
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetFloatv(GL_CURRENT_COLOR, current);
    const GLfloat wantAmbient[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    const GLfloat wantDiffuse[4] = {0.6f, 0.5f, 0.4f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(ambient[i], wantAmbient[i]) << i;
        EXPECT_FLOAT_EQ(diffuse[i], wantDiffuse[i]) << i;
        EXPECT_FLOAT_EQ(current[i], wantDiffuse[i]) << "the current colour is left at the diffuse colour";
    }
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
}

TEST_F(LightingGL, DirectionalLightWithTheContextAmbientLightsAFacingQuad) {
    auto ctx = makeContext();
    ctx->lightDirection = Vec3(0, 0, 1);
    ctx->materialAmbient[0] = ctx->materialAmbient[1] = ctx->materialAmbient[2] = 0.1;
    ctx->materialDiffuse[0] = 0.6;
    ctx->materialDiffuse[1] = 0.5;
    ctx->materialDiffuse[2] = 0.4;
    glColor3f(1, 1, 1);
    ctx->applyMaterial();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    ctx->applyLight();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    GLfloat position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[2], 1.0f);
    EXPECT_FLOAT_EQ(position[3], 0.0f) << "directional";

    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    // Ambient (1, 1, 1)·0.1 plus the diffuse colour under a light straight on.
    const std::vector<uint8_t> centre = readRgb(400, 300, 1, 1);
    EXPECT_NEAR(centre[0], 255 * 0.7, 2);
    EXPECT_NEAR(centre[1], 255 * 0.6, 2);
    EXPECT_NEAR(centre[2], 255 * 0.5, 2);
}

}  // namespace
