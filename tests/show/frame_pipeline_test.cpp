// The whole frame pipeline in a real headless GL context: the demo object's init on small
// stand-in pictures, then render with fixed frame steps, reading the window back.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/frame_input.h"
#include "render/pbuffer.h"
#include "render/render_context.h"
#include "show/main_demo.h"
#include "show/window_composition.h"
#include "support/gl_fixture.h"
#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kStep = 1.0 / 60;

using Picture = std::vector<uint8_t>;

class FramePipelineGL : public GlTest {
protected:
    static void SetUpTestSuite() {
        GlTest::SetUpTestSuite();
        if (!gl_.context) return;
        previousFolder_ = std::filesystem::current_path();
        folder_ = std::make_unique<TempDir>("halvex-pipeline");
        const std::filesystem::path data = showDataFolder(folder_->path(), false);
        ready_ = std::filesystem::exists(data / "textures" / "512c.jpg");
        std::filesystem::current_path(data);
        ctx_ = std::make_unique<RenderContext>();
        ctx_->displayMode = 2;
        createPbuffer(target_);
        ctx_->textureSlotBase = 0;
        ctx_->loadJpegTexture("textures/superfilm3.jpg", 90000);
        glBindTexture(GL_TEXTURE_2D, ctx_->textureSlots[90000]);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        ctx_->createOutlineFont();
    }

    static void TearDownTestSuite() {
        if (target_.exists()) releasePbuffer(target_);
        ctx_.reset();
        if (folder_) {
            std::filesystem::current_path(previousFolder_);
            folder_.reset();
        }
        GlTest::TearDownTestSuite();
    }

    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(ready_);
    }

    static std::unique_ptr<MainDemo> newDemo() {
        auto demo = std::make_unique<MainDemo>();
        demo->init(*ctx_);
        return demo;
    }

    // Frames of a fixed step from demo time T, as the frame loop calls them.
    static void runFrames(MainDemo& demo, FrameInput& input, double T, int frames, double step = kStep) {
        demo.setTime(T);
        for (int frame = 0; frame < frames; ++frame) {
            ctx_->displayMode = 2;
            ctx_->textureSlotBase = 0;
            input.mouseX = 0;
            double dt = step;
            demo.render(dt, target_, *ctx_, input);
        }
    }

    static Picture window() {
        Picture pixels(static_cast<size_t>(kWidth) * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static std::unique_ptr<TempDir> folder_;
    static std::filesystem::path previousFolder_;
    static bool ready_;
    static std::unique_ptr<RenderContext> ctx_;
    static Pbuffer target_;
};

std::unique_ptr<TempDir> FramePipelineGL::folder_;
std::filesystem::path FramePipelineGL::previousFolder_;
bool FramePipelineGL::ready_ = false;
std::unique_ptr<RenderContext> FramePipelineGL::ctx_;
Pbuffer FramePipelineGL::target_;

// Pixels with any non-zero channel in rows [from, to).
int litPixels(const Picture& p, int from, int to) {
    int lit = 0;
    for (int y = std::max(from, 0); y < std::min(to, kHeight); ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* px = &p[(static_cast<size_t>(y) * kWidth + x) * 3];
            lit += (px[0] | px[1] | px[2]) != 0;
        }
    }
    return lit;
}

// Window row of the height y at distance 3 in front of the overlay camera.
double barRow(double y) { return kHeight / 2.0 + kHeight / 2.0 * y / (3 * std::tan(37.5 * 3.14159265358979323846 / 180)); }

TEST_F(FramePipelineGL, RenderBeforeInitDrawsNothing) {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    MainDemo demo;
    FrameInput input;
    input.publishedTime = -1;
    double dt = kStep;
    demo.render(dt, target_, *ctx_, input);
    EXPECT_EQ(demo.demoTime, 0.0);
    EXPECT_EQ(input.publishedTime, -1);
    const Picture p = window();
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[(300 * kWidth + 400) * 3], 255);
}

TEST_F(FramePipelineGL, WindowIsBlackAtTimeZero) {
    auto demo = newDemo();
    FrameInput input;
    runFrames(*demo, input, 0.0, 3);
    EXPECT_EQ(litPixels(window(), 0, kHeight), 0);
    EXPECT_NEAR(input.publishedTime, 3 * kStep * 0.95, 1e-12);
}

TEST_F(FramePipelineGL, LetterboxKeepsHundredRowsBelowAndHundredSevenAbove) {
    auto demo = newDemo();
    FrameInput input;
    runFrames(*demo, input, 20.0, 3);
    const Picture p = window();
    EXPECT_EQ(litPixels(p, 0, 100), 0);
    EXPECT_EQ(litPixels(p, 493, kHeight), 0);
    EXPECT_GT(litPixels(p, 100, 101), kWidth / 2);
    EXPECT_GT(litPixels(p, 492, 493), kWidth / 2);
    EXPECT_GT(litPixels(p, 100, 493), kWidth * 393 * 9 / 10);
}

TEST_F(FramePipelineGL, OpeningBarsCloseInFromTopAndBottom) {
    auto demo = newDemo();
    FrameInput input;
    for (double T : {1.0, 3.0}) {
        runFrames(*demo, input, T, 1);
        // The bars' inner edges at ±(2.35 + e - 1), e = 0.4 - 2.2 / (1 + T²/2) of the frame's T1.
        const double T1 = input.publishedTime;
        const double edge = 2.35 + (0.4 - 2.2 / (1 + 0.5 * T1 * T1)) - 1;
        const Picture p = window();
        EXPECT_EQ(litPixels(p, 0, static_cast<int>(std::floor(barRow(-edge)))), 0) << T;
        EXPECT_EQ(litPixels(p, static_cast<int>(std::ceil(barRow(edge))) + 1, kHeight), 0) << T;
    }
    // From about T = 4.3 the bars lie inside the black letterbox margins.
    runFrames(*demo, input, 8.0, 2);
    EXPECT_GT(litPixels(window(), 100, 493), kWidth * 393 * 9 / 10);
}

TEST_F(FramePipelineGL, ClosingBarsShutThePicture) {
    auto demo = newDemo();
    FrameInput input;
    runFrames(*demo, input, 197.0, 1);
    const double T1 = input.publishedTime;
    const double k = std::min(1.0, (T1 - 192.8) * 0.2);
    const double edge = 2.35 + (0.4 - 2.2 * k * k * k * k) - 1;
    const Picture p = window();
    EXPECT_EQ(litPixels(p, 0, static_cast<int>(std::floor(barRow(-edge)))), 0);
    EXPECT_EQ(litPixels(p, static_cast<int>(std::ceil(barRow(edge))) + 1, kHeight), 0);
    // Between them the second sequence and the grain still show.
    EXPECT_GT(litPixels(p, 280, 320), 1000);

    runFrames(*demo, input, 198.0, 1);
    EXPECT_EQ(litPixels(window(), 0, kHeight), 0);
}

TEST_F(FramePipelineGL, SameFrameStepsGiveTheSamePictures) {
    FrameInput input;
    for (int i = 0; i < 512; ++i) input.spectrum[i] = static_cast<float>(0.2 + 0.1 * std::sin(i * 0.37));
    Picture first;
    for (int run = 0; run < 2; ++run) {
        // Each run on a new off-screen buffer, as a show starts on one. No GL state that can be
        // queried differs between the runs; what the buffer's context carries over is how full
        // Mesa's immediate-mode vertex buffer is. The text strips' quads are not planar (their
        // corners follow the fluid) and lie almost on the depth-tested ground, and which
        // diagonal Mesa splits such a quad along follows that fill level: on a used context
        // parts of the strips flip above or below the ground, and the glow carries that into
        // the window as a few levels of difference.
        releasePbuffer(target_);
        createPbuffer(target_);
        auto demo = newDemo();
        FrameInput frameInput = input;
        runFrames(*demo, frameInput, 33.0, 4);
        const Picture p = window();
        if (run == 0) {
            first = p;
            EXPECT_GT(litPixels(p, 100, 493), 1000);
        } else {
            EXPECT_TRUE(p == first) << "the second run differs from the first";
        }
    }
}

TEST_F(FramePipelineGL, WarpScalesTheStepOfItsFirstFrame) {
    auto demo = newDemo();
    FrameInput input;
    runFrames(*demo, input, 65.3, 1);
    EXPECT_NEAR(input.publishedTime, 65.3 + kStep * (12 * 0.6 + 1), 1e-12);
    EXPECT_EQ(demo->warpArmed, 1);
}

// A frame the seek skips must leave every number a drawn frame leaves: the clocks and timers,
// the fluid, the ground's heights, the fractal's angles and maps, the field-of-view offset.
// Stretches where each of them moves: the fluid and a time warp, the squared-image and random
// heights with the field of view relaxing, the fractal after 124, the closing jitter.
TEST_F(FramePipelineGL, SkippedFramesLeaveTheStateOfDrawnFrames) {
    for (const double start : {64.9, 98.8, 121.9, 133.0, 182.4}) {
        auto drawn = newDemo();
        auto skipped = newDemo();
        FrameInput drawnInput, skippedInput;
        drawn->setTime(start);
        skipped->setTime(start);
        for (int frame = 0; frame < 45; ++frame) {
            const double step = kStep * (1 + 0.01 * (frame % 5));  // uneven steps, as a live clock gives
            double dt = step;
            drawn->render(dt, target_, *ctx_, drawnInput);
            const double drawnFrameDt = ctx_->frameDt;
            dt = step;
            skipped->advanceWithoutDrawing(dt, *ctx_, skippedInput);
            ASSERT_EQ(ctx_->frameDt, drawnFrameDt) << "from " << start << " s, frame " << frame;
        }
        const std::string where = "after 45 frames from " + std::to_string(start) + " s";
        EXPECT_EQ(skipped->demoTime, drawn->demoTime) << where;
        EXPECT_EQ(skippedInput.publishedTime, drawnInput.publishedTime) << where;
        EXPECT_EQ(skipped->unscaledTime, drawn->unscaledTime) << where;
        EXPECT_EQ(skipped->flickerTimer, drawn->flickerTimer) << where;
        EXPECT_EQ(skipped->warpArmed, drawn->warpArmed) << where;
        EXPECT_EQ(skipped->warpTimer, drawn->warpTimer) << where;
        EXPECT_EQ(skipped->jitterTimer, drawn->jitterTimer) << where;
        EXPECT_EQ(skipped->savedFovOffset, drawn->savedFovOffset) << where;
        EXPECT_EQ(skipped->fluid.u, drawn->fluid.u) << where;
        EXPECT_EQ(skipped->fluid.v, drawn->fluid.v) << where;
        EXPECT_EQ(skipped->fluid.u0, drawn->fluid.u0) << where;
        EXPECT_EQ(skipped->fluid.v0, drawn->fluid.v0) << where;
        EXPECT_EQ(skipped->fluid.fluidImage, drawn->fluid.fluidImage) << where;
        for (size_t i = 0; i < drawn->meshPoints.size(); ++i)
            ASSERT_EQ(skipped->meshPoints[i].z, drawn->meshPoints[i].z) << where << ", point " << i;
        for (int i = 0; i < 68; ++i) ASSERT_EQ(skipped->ifsAngles[i], drawn->ifsAngles[i]) << where << ", angle " << i;
        for (int k = 0; k < 3; ++k) {
            for (int e = 0; e < 16; ++e) ASSERT_EQ(skipped->ifsMatrices[k].m[e], drawn->ifsMatrices[k].m[e]) << where;
            EXPECT_EQ(skipped->ifsOffsets[k].x, drawn->ifsOffsets[k].x) << where;
            EXPECT_EQ(skipped->ifsOffsets[k].y, drawn->ifsOffsets[k].y) << where;
            EXPECT_EQ(skipped->ifsOffsets[k].z, drawn->ifsOffsets[k].z) << where;
        }
    }
}

// composeWindow alone, on a known main-scene picture: the grain, the glow and the second
// sequence are black or off, so only the red and green-blue layers reach the window.
class WindowCompositionGL : public FramePipelineGL {
protected:
    void SetUp() override {
        FramePipelineGL::SetUp();
        demo_ = newDemo();
        // Bright vertical stripes in the 800x600 corner of slot 0.
        Picture scene(static_cast<size_t>(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* px = &scene[(static_cast<size_t>(y) * kWidth + x) * 3];
                px[0] = px[1] = px[2] = static_cast<uint8_t>((x / 20) % 2 ? 255 : 96);
            }
        }
        glBindTexture(GL_TEXTURE_2D, ctx_->textureSlots[0]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, scene.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // A black grain for the duration of the test.
        savedGrain_ = ctx_->textureSlots[90000];
        ctx_->createEmptyTexture(90000, 64, 64);
    }
    void TearDown() override { ctx_->textureSlots[90000] = savedGrain_; }

    Picture compose(const FrameInput& input, double b, double T1) {
        useWindow(*ctx_, target_);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        usePbuffer(*ctx_, target_, 128);
        composeWindow(*demo_, *ctx_, target_, input, b, 0.7 - b, T1);
        return window();
    }

    std::unique_ptr<MainDemo> demo_;
    GLuint savedGrain_ = 0;
};

TEST_F(WindowCompositionGL, AllZeroSpectrumLeavesThePictureUndisplaced) {
    FrameInput silent;
    const double b = 1.0;
    const Picture displaced = compose(silent, b, 20.0);  // displacement weight 0.25
    const Picture plain = compose(silent, b, 100.0);     // weight 0: the plain quad
    int differing = 0;
    for (size_t i = 0; i < plain.size(); ++i) differing += std::abs(displaced[i] - plain[i]) > 2;
    EXPECT_LT(differing, 200);
    EXPECT_GT(litPixels(plain, 100, 493), kWidth * 393 * 99 / 100);

    FrameInput loud;
    for (float& v : loud.spectrum) v = 0.5f;
    const Picture moved = compose(loud, b, 20.0);
    differing = 0;
    for (size_t i = 0; i < plain.size(); ++i) differing += std::abs(moved[i] - plain[i]) > 2;
    EXPECT_GT(differing, 50000);
}

TEST_F(WindowCompositionGL, LetterboxIsExactRowsWhateverIsDrawn) {
    FrameInput silent;
    const Picture p = compose(silent, 1.0, 100.0);
    EXPECT_EQ(litPixels(p, 0, 100), 0);
    EXPECT_EQ(litPixels(p, 493, kHeight), 0);
    EXPECT_EQ(litPixels(p, 100, 101), kWidth);
    EXPECT_EQ(litPixels(p, 492, 493), kWidth);
}

TEST_F(WindowCompositionGL, DarkSceneAddsNothing) {
    // With b <= 0.01 neither the scene layers nor its glow are drawn; the second sequence's
    // slots are still black after init, so the window stays black despite the bright slot 0.
    FrameInput silent;
    EXPECT_EQ(litPixels(compose(silent, 0.005, 100.0), 0, kHeight), 0);
    EXPECT_GT(litPixels(compose(silent, 0.5, 100.0), 100, 493), 1000);
}

}  // namespace
