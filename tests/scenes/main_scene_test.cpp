// The main scene routine's contract: the visibility test, the clear colour, the camera track
// where the last matching row wins, the field-of-view offset, and balanced GL stacks.

#include <cmath>
#include <tuple>

#include "scenes/scene_test_support.h"

namespace {

using namespace scenes_test;

// Renders single frames of the main scene at chosen show times and checks what each leaves in the
// render context and in GL: camera, field-of-view offset, clear colour, fog and stack depths. The
// tests share a fixture that gives each one its own context with a set of glyph lists. Those lists
// are GL objects, so they are made after the base set-up and deleted before the base tear-down.
// Within a test, one demo and one context usually serve several times in a row, so state set by
// one frame is still there when the next begins.
class MainSceneGL : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ctx_ = makeContext();
        ctx_->fontListBase = makeTriangleGlyphs();
    }
    void TearDown() override {
        glDeleteLists(ctx_->fontListBase, 256);
        SceneTest::TearDown();
    }
    std::unique_ptr<RenderContext> ctx_;
};

TEST_F(MainSceneGL, InvisibleSceneDoesNotEvenClear) {
    auto demo = makeDemo(100);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<uint8_t> before = readRgb(0, 0, 800, 600);
    // A sentinel: a drawn frame at T = 50 would set the offset to 0, as the offset test below
    // shows, so a surviving 3 proves that the routine returned before its camera work.
    ctx_->fovOffset = 3;
    EXPECT_EQ(countPrimitives([&] { demo->renderMainScene(*ctx_, 0.0, 50.0); }), 0u);
    EXPECT_EQ(readRgb(0, 0, 800, 600), before);
    EXPECT_EQ(ctx_->fovOffset, 3);
    EXPECT_EQ(ctx_->cameraEye.y, 2);  // the context's initial camera, untouched
}

TEST_F(MainSceneGL, ClearColourFlashesSettlesAndTurnsGreyBlueForTheFinale) {
    auto demo = makeDemo();
    struct Case {
        double T;
        float g, b;
    };
    // The settled colour is (0, 0.05, 0.16) with a flash of 0.2 on top at T = 0, giving 0.25 and
    // 0.36. At 10 the flash has shrunk to 0.2 / 91 ≈ 0.0022, still more than the 1e-3 tolerance,
    // so its decay is tested too.
    const Case cases[] = {{0, 0.25f, 0.36f}, {10, 0.05f + 0.2f / 91, 0.16f + 0.2f / 91}, {153, 0.05f, 0.16f}};
    for (const Case& c : cases) {
        demo->renderMainScene(*ctx_, 1.0, c.T);
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_FLOAT_EQ(clear[0], 0) << c.T;
        EXPECT_NEAR(clear[1], c.g, 1e-3) << c.T;
        EXPECT_NEAR(clear[2], c.b, 1e-3) << c.T;
    }
    // The switch is strict: 153 above still has the settled colour, 153.01 has the finale's. The
    // fog must take the same colour.
    demo->renderMainScene(*ctx_, 1.0, 153.01);
    GLfloat clear[4], fog[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_FOG_COLOR, fog);
    EXPECT_FLOAT_EQ(clear[0], 0.2f);
    EXPECT_FLOAT_EQ(clear[1], 0.25f);
    EXPECT_FLOAT_EQ(clear[2], 0.36f);
    EXPECT_FLOAT_EQ(fog[0], 0.2f);
    EXPECT_FLOAT_EQ(fog[2], 0.36f);
}

struct CameraCase {
    double T;
    Vec3 eye, centre, up;
};

TEST_F(MainSceneGL, CameraTrackTakesTheLastMatchingRow) {
    auto demo = makeDemo();
    using std::cos;
    using std::sin;
    // The point looked at in the rows for 35 and 36; the change of row there shows in the eye and
    // the up vector.
    auto early = [](double T) { return Vec3(0.2 * sin(0.21 * T), 0.2 * cos(0.28 * T), -0.133); };
    auto swing = [](double T) { return Vec3(0.4 * cos(0.51 * T), 0.3 * cos(0.68 * T), 0.4 * sin(0.4 * T) + 0.533); };
    // 0.435² ≈ 0.189. At 175 it lowers the eye by that much and, times 6, raises the point looked
    // at by about 1.135; the row for 160 has no such term.
    const double q1 = 0.145 * 3 * 0.145 * 3;  // T = 175
    // Several constants have T already multiplied in: 3.5 is 0.1 · 35 and -8.4 is -0.14 · 60. In
    // the rows for 160 and 175, 0.196 and 0.616 are 0.028 · (T - 153), and the eye's y is ten
    // times that.
    const CameraCase cases[] = {
        // Strict comparisons: at 35 the opening row still holds.
        {35, Vec3(1.5 * sin(3.5), 1.5 * cos(3.5), 5.5 - 0.14 * 35), early(35), Vec3(0, 0, 1)},
        {36, Vec3(0.5 * sin(3.6), 0.5 * cos(3.6), 3 - 0.13), early(36), Vec3(0.3, 1, 0)},
        {60, Vec3(1.3 * sin(-8.4), 1.3 * cos(-8.4), 0.5), swing(60), Vec3(0.3, 0, 1)},
        {76, Vec3(1.3 * sin(-0.14 * 76), 1.3 * cos(-0.14 * 76), 0.5), swing(76), Vec3(0.3, 0, 1)},
        {86, Vec3(-0.05, 0.7 - 2.6, 0.5 / 5.9 + 0.3), Vec3(0, 3, 3 / 4.5 + 0.5), Vec3(0, 0, 1)},
        {110, Vec3(1.6 * sin(5.95), 1.6 * cos(5.95), -0.46), Vec3(0, 0, 4 / 6.5 + 2.5 - 1.98), Vec3(0, 0, 1)},
        {130, Vec3(0, 0.6 - 3.5, -0.3), Vec3(sin(52.0), cos(0.54 * 130) + 4, sin(65.0) - 1.36), Vec3(0, 0, 1)},
        {160, Vec3(0, 10 * 0.028 * 7, -0.3), Vec3(sin(64.0), cos(0.54 * 160) - 8, sin(80.0) - 3.9 - 0.196),
         Vec3(0.2 * sin(0.23 * 160), 0, 1)},
        {175, Vec3(0, 10 * 0.028 * 22, -q1 - 0.3), Vec3(sin(70.0), cos(0.54 * 175) - 8, sin(87.5) + 3 + 6 * q1 - 3.9 - 0.616),
         Vec3(0.2 * sin(0.23 * 175), 0, 1)},
        {190, Vec3(0, 0.06 * 13, -2.3), Vec3(0, 0.06 * 13, 0), Vec3(1, 0, 0)},
    };
    for (const CameraCase& c : cases) {
        demo->renderMainScene(*ctx_, 1.0, c.T);
        for (const auto& [got, want, what] : {std::tuple{ctx_->cameraEye, c.eye, "eye"},
                                              std::tuple{ctx_->cameraCenter, c.centre, "centre"},
                                              std::tuple{ctx_->cameraUp, c.up, "up"}}) {
            EXPECT_NEAR(got.x, want.x, 1e-12) << what << " T = " << c.T;
            EXPECT_NEAR(got.y, want.y, 1e-12) << what << " T = " << c.T;
            EXPECT_NEAR(got.z, want.z, 1e-12) << what << " T = " << c.T;
            EXPECT_EQ(got.tag, 1) << what;
        }
    }
}

TEST_F(MainSceneGL, FogIsDenseSquaredExponentialInTheClearColoursLimit) {
    auto demo = makeDemo();
    for (const auto& [T, r, g, b] : {std::tuple{50.0, 0.0f, 0.05f, 0.16f}, std::tuple{160.0, 0.2f, 0.25f, 0.36f}}) {
        // Wrong values on purpose, set again before each frame, so that the checks cannot pass on
        // what GL or the previous frame left behind.
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_DENSITY, 1);
        glFogf(GL_FOG_START, 0);
        glFogf(GL_FOG_END, 1);
        demo->renderMainScene(*ctx_, 1.0, T);
        GLint mode = 0;
        glGetIntegerv(GL_FOG_MODE, &mode);
        EXPECT_EQ(mode, GL_EXP2) << T;
        GLfloat value = 0, colour[4];
        glGetFloatv(GL_FOG_DENSITY, &value);
        EXPECT_FLOAT_EQ(value, 0.35f) << T;
        glGetFloatv(GL_FOG_START, &value);
        EXPECT_FLOAT_EQ(value, 1.0f) << T;
        glGetFloatv(GL_FOG_END, &value);
        EXPECT_FLOAT_EQ(value, 5.0f) << T;
        glGetFloatv(GL_FOG_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[0], r) << T;
        EXPECT_FLOAT_EQ(colour[1], g) << T;
        EXPECT_FLOAT_EQ(colour[2], b) << T;
        EXPECT_FLOAT_EQ(colour[3], 1.0f) << T;
    }
}

TEST_F(MainSceneGL, FieldOfViewOffsetIsLeftAloneEarlyThenZeroThenRelaxesFromMinusForty) {
    auto demo = makeDemo();
    // From just after 99 the offset is -40 / (0.4 · (T - 99) + 1): the divisor is 1.2 at 99.5, 5
    // at 109 and 37.4 at 190.
    const std::pair<double, double> cases[] = {
        {35, 7.0}, {35.5, 0.0}, {99, 0.0}, {99.5, -40 / 1.2}, {109, -40 / 5.0}, {190, -40 / (0.4 * 91 + 1)}};
    for (const auto& [T, offset] : cases) {
        // Reset for each case; 7 must survive at 35 and be overwritten in the later cases.
        ctx_->fovOffset = 7.0;
        demo->renderMainScene(*ctx_, 1.0, T);
        EXPECT_DOUBLE_EQ(ctx_->fovOffset, offset) << T;
    }
}

TEST_F(MainSceneGL, EveryPartOfTheShowLeavesTheStacksAsItFoundThem) {
    auto demo = makeDemo(90);
    for (double T = 0; T <= 196; T += 7) {
        GLint modelview = 0, attrib = 0, texture = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attrib);
        glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &texture);
        demo->renderMainScene(*ctx_, 1.0, T);
        GLint after = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
        EXPECT_EQ(after, modelview) << T;
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &after);
        EXPECT_EQ(after, attrib) << T;
        glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &after);
        EXPECT_EQ(after, texture) << T;
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW) << T;
        // A push on a full stack or a pop of the last entry leaves the depth alone and raises an
        // error, so equal depths are not enough. ASSERT stops at the first bad time.
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << T;
    }
}

}  // namespace
