// The fluid-lifted ground: how much of the surface is revealed, its gaps, the needles on the
// still flat mesh, and the wire mesh that replaces it.

#include <cmath>

#include "scenes/scene_blocks.h"
#include "scenes/scene_test_support.h"

namespace {

using namespace scenes_test;
using FluidMeshGL = SceneTest;

struct SurfaceCase {
    double T;
    GLuint triangles;  // of the 200 of the test ground
};

TEST_F(FluidMeshGL, SurfaceRevealsAGrowingPrefixAndNothingInItsGaps) {
    auto demo = makeDemo(120);
    auto ctx = makeContext();
    ASSERT_EQ(demo->meshTriangleCount, 200);
    // trunc(min(0.07·N·max(T − 15, 0), N)) with N = 200, zero inside the dips and 124..153.
    const SurfaceCase cases[] = {
        {0, 0},       {15, 0},      {15.5, 7},   {16, 14},    {20, 70},   {29, 196},  {29.3, 200},
        {34.5, 200},  {34.6, 0},    {35.9, 0},   {36, 200},   {53.1, 0},  {54.1, 0},  {75.4, 0},
        {76.9, 0},    {77.5, 200},  {98.95, 0},  {99.9, 0},   {100.5, 200}, {123.9, 200}, {124, 0},
        {140, 0},     {153, 0},     {153.01, 200}, {185, 200},
    };
    for (const SurfaceCase& c : cases) {
        const GLuint n = countPrimitives([&] { scenes::drawFluidSurface(*demo, *ctx, c.T); });
        EXPECT_EQ(n, c.triangles) << "T = " << c.T;
    }
}

// Window depth of every vertex the needles emit, seen straight down.
std::vector<GLfloat> needleDepths(MainDemo& demo, RenderContext& ctx, double T, int& polygons) {
    std::vector<GLfloat> buffer(200000);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    scenes::drawEdgeNeedles(demo, ctx, T);
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<GLfloat> depths;
    polygons = 0;
    for (GLint i = 0; i < used;) {
        if (buffer[static_cast<size_t>(i)] != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << buffer[static_cast<size_t>(i)];
            break;
        }
        const int vertices = static_cast<int>(buffer[static_cast<size_t>(i) + 1]);
        ++polygons;
        for (int v = 0; v < vertices; ++v) depths.push_back(buffer[static_cast<size_t>(i + 2 + 3 * v + 2)]);
        i += 2 + 3 * vertices;
    }
    return depths;
}

TEST_F(FluidMeshGL, NeedlesLieOnTheFlatMeshBeforeFifteen) {
    auto demo = makeDemo(255);
    auto ctx = makeContext();
    ctx->cameraEye = Vec3(0.01, 0.02, 1000);  // nearly straight above: needles stay in their plane
    lookStraightDown();

    // Before T = 15 no surface, yet every triangle has its needle, on the unlifted mesh.
    EXPECT_EQ(countPrimitives([&] { scenes::drawFluidSurface(*demo, *ctx, 10); }), 0u);
    int polygons = 0;
    const std::vector<GLfloat> flat = needleDepths(*demo, *ctx, 10, polygons);
    EXPECT_EQ(polygons, 2 * demo->meshTriangleCount);  // each needle quad feeds back as two triangles
    for (GLfloat z : flat) ASSERT_NEAR(z, 0.5f, 1e-5f);

    // Once the fluid lifts the ground (a full white image), the needles rise with it.
    scenes::drawFluidSurface(*demo, *ctx, 40.5);
    const std::vector<GLfloat> lifted = needleDepths(*demo, *ctx, 40.5, polygons);
    ASSERT_FALSE(lifted.empty());
    for (GLfloat z : lifted) ASSERT_LT(z, 0.5f - 0.01f);  // 255·0.0013 = 0.33 above the plane
}

TEST_F(FluidMeshGL, NeedlesKeepTheirOwnGapsAndStopAtTheWireMesh) {
    auto demo = makeDemo(0);
    auto ctx = makeContext();
    const GLuint N = static_cast<GLuint>(demo->meshTriangleCount);
    const SurfaceCase cases[] = {{10, N}, {35, 0}, {53.5, 0}, {76, 0}, {77.5, 0}, {78, N}, {99.5, 0}, {123.9, N}, {124, 0}};
    for (const SurfaceCase& c : cases)
        EXPECT_EQ(countPrimitives([&] { scenes::drawEdgeNeedles(*demo, *ctx, c.T); }), c.triangles) << "T = " << c.T;
}

TEST_F(FluidMeshGL, WireMeshTakesOverAtOneHundredTwentyFourAndItsEdgesSink) {
    auto demo = makeDemo(0);
    auto ctx = makeContext();
    const GLuint N = static_cast<GLuint>(demo->meshTriangleCount);
    EXPECT_EQ(countPrimitives([&] { scenes::drawSinkingWireMesh(*demo, *ctx, 123.9); }), 0u);
    EXPECT_EQ(countPrimitives([&] { scenes::drawSinkingWireMesh(*demo, *ctx, 124); }), N);
    EXPECT_EQ(countPrimitives([&] { scenes::drawSinkingWireMesh(*demo, *ctx, 176); }), N);

    // Seen from the side, the pointed ends are 5 units lower once every edge has sunk.
    auto lowestY = [&](double T) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-8, 8, -8, 8, -50, 50);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, -20, 0, 0, 0, 0, 0, 0, 1);  // window y follows scene z
        std::vector<GLfloat> buffer(100000);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        ctx->cameraEye = Vec3(0, -20, 0);
        scenes::drawSinkingWireMesh(*demo, *ctx, T);
        const GLint used = glRenderMode(GL_RENDER);
        float lowest = 1e9f;
        for (GLint i = 0; i < used;) {
            const int vertices = static_cast<int>(buffer[static_cast<size_t>(i) + 1]);
            for (int v = 0; v < vertices; ++v) lowest = std::min(lowest, buffer[static_cast<size_t>(i + 2 + 3 * v + 1)]);
            i += 2 + 3 * vertices;
        }
        return lowest;
    };
    const float pixelsPerUnit = 600.0f / 16.0f;
    EXPECT_NEAR(lowestY(130), 300.0f, 1.0f);                        // flat mesh at z = 0
    EXPECT_NEAR(lowestY(150), 300.0f - 5 * pixelsPerUnit, 1.0f);   // every far end 5 lower
}

}  // namespace
