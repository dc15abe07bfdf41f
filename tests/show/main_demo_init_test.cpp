// The demo object's init itself, in a real GL context on the show's pictures (or plain
// stand-ins of the same names): the ground's point cloud and triangle list, the fractal's
// angles, the textures it makes in their order and sizes, and the pattern slot's filtering.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "math/show_point_cloud.h"
#include "render/render_context.h"
#include "scenes/emitted_geometry.h"
#include "show/main_demo.h"
#include "support/gl_fixture.h"
#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

// Builds one demo in SetUpTestSuite and lets the tests inspect what init left in the demo object,
// in the context's texture slots and in GL itself. Pictures are found through the working
// directory, so the suite moves into the data folder before init and back again at teardown.
// Because demo_ and ctx_ are shared, no test may render with them or advance the demo, or the
// checks on fresh clocks and flat ground would depend on test order. The last test needs an
// already used context, so it makes its own.
int gHookCalls = 0;
void countHook(double) { ++gHookCalls; }

class MainDemoInitGL : public GlTest {
protected:
    static void SetUpTestSuite() {
        GlTest::SetUpTestSuite();
        if (!gl_.context) return;
        // Must be read before the move below, since teardown returns to this path.
        startFolder_ = std::filesystem::current_path();
        folder_ = std::make_unique<TempDir>("halvex-init");
        std::filesystem::current_path(showDataFolder(folder_->path(), false));
        ctx_ = std::make_unique<RenderContext>();
        ctx_->loadingHook = countHook;
        demo_ = std::make_unique<MainDemo>();
        // Zeroed right before init, so the count covers this one init.
        gHookCalls = 0;
        demo_->init(*ctx_);
    }
    static void TearDownTestSuite() {
        demo_.reset();
        ctx_.reset();
        // After the early return in setup folder_ is null and startFolder_ is empty, so there is
        // nothing to go back to. Otherwise the process leaves the folder before the TempDir object
        // is destroyed.
        if (folder_) {
            std::filesystem::current_path(startFolder_);
            folder_.reset();
        }
        GlTest::TearDownTestSuite();
    }

    // Filters belong to the texture object, while sizes and channel bits belong to a mipmap level,
    // so the two kinds need different queries; level 0 is the one read. The 2D binding is 0
    // afterwards.
    static GLint textureValue(GLuint name, GLenum what) {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint value = 0;
        if (what == GL_TEXTURE_MIN_FILTER || what == GL_TEXTURE_MAG_FILTER) {
            glGetTexParameteriv(GL_TEXTURE_2D, what, &value);
        } else {
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &value);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }

    static std::filesystem::path startFolder_;
    static std::unique_ptr<TempDir> folder_;
    static std::unique_ptr<RenderContext> ctx_;
    static std::unique_ptr<MainDemo> demo_;
};

std::filesystem::path MainDemoInitGL::startFolder_;
std::unique_ptr<TempDir> MainDemoInitGL::folder_;
std::unique_ptr<RenderContext> MainDemoInitGL::ctx_;
std::unique_ptr<MainDemo> MainDemoInitGL::demo_;

TEST_F(MainDemoInitGL, GroundIsTheSortedCloudAndItsWholeTriangulation) {
    const std::vector<MeshPoint> cloud = showPointCloud();
    ASSERT_EQ(demo_->meshPointCount, kShowCloudPoints);
    ASSERT_EQ(demo_->meshPoints.size(), cloud.size());
    for (int i = 0; i < kShowCloudPoints; ++i) {
        if (i >= kShowTriangulatedPoints && i < kShowTriangulatedPoints + 3) continue;  // the enclosing triangle
        EXPECT_EQ(demo_->meshPoints[i].x, cloud[i].x) << i;
        EXPECT_EQ(demo_->meshPoints[i].y, cloud[i].y) << i;
        EXPECT_EQ(demo_->meshPoints[i].z, 0.0) << i;
    }
    // The triangle list of the whole cloud with the demo's full room of 7500 triangles.
    std::vector<MeshPoint> points = cloud;
    // Sized to the same room as the demo's list, because triangulate is told this limit and writes
    // into the array.
    std::vector<MeshTriangle> triangles(kShowTriangleRoom);
    int count = 0;
    ASSERT_EQ(triangulate(kShowTriangulatedPoints, points.data(), triangles.data(), count, kShowTriangleRoom),
              kTriangulateOk);
    // The vector keeps its full room; meshTriangleCount says how many leading entries are valid.
    EXPECT_EQ(demo_->meshTriangles.size(), static_cast<size_t>(kShowTriangleRoom));
    ASSERT_EQ(demo_->meshTriangleCount, count);
    // Compared index by index, so the same triangles in another order, or with rotated corners,
    // also fail.
    for (int t = 0; t < count; ++t) {
        ASSERT_EQ(demo_->meshTriangles[t].p1, triangles[t].p1) << t;
        ASSERT_EQ(demo_->meshTriangles[t].p2, triangles[t].p2) << t;
        ASSERT_EQ(demo_->meshTriangles[t].p3, triangles[t].p3) << t;
    }
}

TEST_F(MainDemoInitGL, FractalAnglesAreTheDrawsAfterSeed54540) {
    scenes_test::Lcg random(54540);
    // Angle i must be exactly draw i, so one extra draw between seeding and the angles would shift
    // all that follow. A draw of 0.25, for example, becomes a quarter turn, about 1.5708.
    for (int i = 0; i < 68; ++i) EXPECT_DOUBLE_EQ(demo_->ifsAngles[i], random.next() * 2 * 3.14159265358979323846) << i;
}

TEST_F(MainDemoInitGL, TexturesAreMadeInTheirOrderAndSizes) {
    struct Made {
        int slot, width, height;  // 0: the size of the picture loaded
    };
    const Made order[] = {{1, 128, 128},  {800, 64, 64},   {0, 1024, 1024}, {200, 512, 512}, {252, 128, 128},
                          {2, 512, 512},  {51, 256, 256},  {52, 128, 128},  {11, 0, 0},      {12, 0, 0},
                          {50, 0, 0},     {70, 0, 0},      {72, 0, 0},      {71, 0, 0},      {13, 0, 0},
                          {99, 0, 0},     {101, 0, 0}};
    // Rising texture names stand in for creation order. GL promises only unused names, so this
    // relies on the driver handing them out upwards.
    GLuint previous = 0;
    for (const Made& m : order) {
        const GLuint name = ctx_->textureSlots[m.slot];
        // Name 0 is never generated, so it marks a slot that was not filled.
        ASSERT_NE(name, 0u) << "slot " << m.slot;
        EXPECT_GT(name, previous) << "slot " << m.slot << " made out of order";
        previous = name;
        if (m.width) {
            EXPECT_EQ(textureValue(name, GL_TEXTURE_WIDTH), m.width) << "slot " << m.slot;
            EXPECT_EQ(textureValue(name, GL_TEXTURE_HEIGHT), m.height) << "slot " << m.slot;
        } else {
            EXPECT_GT(textureValue(name, GL_TEXTURE_WIDTH), 0) << "slot " << m.slot;
        }
    }
    // The leaf has its alpha; one hook call per loaded picture (the pattern is decoded only).
    EXPECT_GT(textureValue(ctx_->textureSlots[12], GL_TEXTURE_ALPHA_SIZE), 0);
    EXPECT_EQ(textureValue(ctx_->textureSlots[11], GL_TEXTURE_ALPHA_SIZE), 0);
    // The nine entries with size 0 in the table are the loaded pictures: 11, 12, 50, 70, 72, 71,
    // 13, 99 and 101.
    EXPECT_EQ(gHookCalls, 9);
}

TEST_F(MainDemoInitGL, PatternSlotIsSampledNearestAndTheOthersLinear) {
    EXPECT_EQ(textureValue(ctx_->textureSlots[2], GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(textureValue(ctx_->textureSlots[2], GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    for (int slot : {0, 1, 11, 51, 52, 200, 252, 800}) {
        EXPECT_EQ(textureValue(ctx_->textureSlots[slot], GL_TEXTURE_MAG_FILTER), GL_LINEAR) << slot;
        EXPECT_EQ(textureValue(ctx_->textureSlots[slot], GL_TEXTURE_MIN_FILTER), GL_LINEAR) << slot;
    }
}

TEST_F(MainDemoInitGL, ClocksBuffersAndFluidStartFresh) {
    EXPECT_EQ(demo_->demoTime, 0.0);
    EXPECT_EQ(demo_->unscaledTime, 0.0);
    EXPECT_EQ(demo_->textureBase, 0);
    EXPECT_EQ(demo_->plantListsCompiled, 0);
    EXPECT_EQ(demo_->fluid.N, 64);
    // One byte triple per texel of a 128x128 picture: 49152 elements.
    EXPECT_EQ(demo_->blurBufferA.size(), 128u * 128u * 3u);
    EXPECT_EQ(demo_->blurBufferB.size(), 128u * 128u * 3u);
    EXPECT_EQ(demo_->patternPixels.size(), 512u * 512u * 3u);
    EXPECT_DOUBLE_EQ(ctx_->zNear, 0.1);
    EXPECT_DOUBLE_EQ(ctx_->zFar, 100.0);
}

TEST_F(MainDemoInitGL, NewDemoForgetsTheSlotsOfAnEarlierOneButNotTheShowsOwn) {
    auto ctx = std::make_unique<RenderContext>();
    // Both numbers are made-up markers, not real textures; the test looks only at whether init
    // keeps or clears the slot entries.
    ctx->textureSlots[5] = 4242;       // a slot the demo never fills
    ctx->textureSlots[90000] = 4343;   // the film grain, loaded before the demo
    MainDemo demo;
    demo.init(*ctx);
    EXPECT_EQ(ctx->textureSlots[5], 0u);
    EXPECT_EQ(ctx->textureSlots[90000], 4343u);
    // Shows that the clearing comes before the loading: done afterwards, it would wipe this slot
    // too. This context is not given countHook, so gHookCalls keeps the count of the shared init.
    EXPECT_NE(ctx->textureSlots[11], 0u);
}

}  // namespace
