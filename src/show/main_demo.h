#pragma once
// The show's one renderable object: its demo time, the resources made at init, and the
// per-frame state of the frame composition.

#include <cstdint>
#include <vector>

#include "math/matrix4.h"
#include "math/triangulation.h"
#include "common/vec3.h"
#include "show/effect.h"
#include "show/fluid_solver.h"

// The square of the pbuffer the second scene is drawn into and copied from (slot 200), at
// the design size.
inline constexpr int kSecondSequenceSide = 512;

// The demo time from which the plants' stems are frozen: the first frame at or after it
// compiles them into display lists, and every later frame calls those lists.
inline constexpr double kPlantListsFreezeTime = 53.0;

struct RenderContext;
struct Pbuffer;
struct FrameInput;
struct GlowBracket;
struct OffscreenViews;

// The ground's point cloud (2500 points, the first 2470 triangulated) and its triangle list.
// They follow from their seed alone, so they can be made while the window opens.
struct GroundMesh {
    std::vector<MeshPoint> points;
    std::vector<MeshTriangle> triangles;  // room for 7500
    int triangleCount = 0;
};
GroundMesh makeGroundMesh();
// Starts makeGroundMesh on a thread of its own; the next MainDemo::init takes its result
// instead of making the mesh itself.
void prefetchGroundMesh();

class MainDemo final : public Effect {
public:
    MainDemo();

    void setTime(const double& t) override { demoTime = t; }
    void render(double& dt, Pbuffer& target, RenderContext& ctx, FrameInput& input) override;
    void reserved1() override {}
    void init(RenderContext& ctx) override;
    void reserved2() override {}

    // Everything render changes that a later frame reads, without drawing: the clocks and
    // timers, the fluid, and the main scene's state (advanceMainSceneState). A frame skipped
    // this way leaves the same state as one drawn, but for the pictures (slots 51, 52, 252 and
    // the plants' lists), which only drawing writes.
    void advanceWithoutDrawing(double& dt, RenderContext& ctx, FrameInput& input);

    // The main 3D scene of one frame (scenes/main_scene.cpp).
    void renderMainScene(RenderContext& ctx, const double& visibility, const double& T);
    // What renderMainScene leaves for later frames, but for the plants' lists, without
    // drawing: the camera and its field-of-view offset, the mesh heights and the drifting
    // fractal angles (scenes/main_scene.cpp).
    void advanceMainSceneState(RenderContext& ctx, const double& T);
    // The abstract scene of the dark dips, drawn into the pbuffer (show/second_sequence.cpp).
    void renderSecondSequence(RenderContext& ctx, const double& level);
    // Makes the two textures that hold pictures of the render size (slot 0, the main scene,
    // and slot 200, the second scene) again at the current render scale, black; every
    // frame draws them whole before it reads them. Called when the render scale changes.
    void resizePictureTextures(RenderContext& ctx);

    // False while a seek draws a frame only for the pictures later frames read back: render
    // then leaves the window alone (its composition carries nothing to the next frame).
    bool composesWindow = true;
    // Set while a seek draws its warm-up: each glow square's redraws run a second time from
    // above, to show that the square has settled (show/glow_bracket.h).
    GlowBracket* glowBracket = nullptr;
    // Set while a capture keeps the frame's off-screen pictures (show/offscreen_views.h).
    OffscreenViews* offscreenViews = nullptr;

    double demoTime = 0.0;
    double unscaledTime = 0.0;
    double flickerTimer = 0.0;
    uint8_t warpArmed = 0;
    double warpTimer = 0.0;
    double jitterTimer = 0.0;
    double savedFovOffset = 0.0;
    int textureBase = 0;
    std::vector<uint8_t> patternPixels;  // 512x512 RGB of "textures/512c.jpg", turned by 180°
    // Set once slot 2 holds patternPixels: the pixels never change, so one upload is enough.
    bool patternUploaded = false;
    int meshPointCount = 0;
    std::vector<MeshPoint> meshPoints;
    std::vector<MeshTriangle> meshTriangles;  // room for 7500
    int meshTriangleCount = 0;
    double ifsAngles[68] = {};
    Matrix4 ifsMatrices[3];
    Vec3 ifsOffsets[3];
    uint8_t plantListsCompiled = 0;
    unsigned int plantLists[7] = {};  // display lists reserved for the seven stems
    FluidSolver fluid;
    std::vector<uint8_t> blurBufferA;  // 128x128 RGB
    std::vector<uint8_t> blurBufferB;
};

// The MainDemo whose frame is being rendered, for the main-scene callback of the shadowed pass.
extern MainDemo* gCurrentDemo;
