// A capture's frames read with the reads overlapping the drawing (pixel buffer objects, taken
// one frame later) against the frames read at once and against the pictures worked out from
// what was drawn: every frame once, in order, the last one too, on a real Mesa context of each
// kind (the fixed-function backend on a compatibility context, the shader one on core and ES).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/frame_output.h"
#include "platform/framebuffer_target.h"
#include "platform/headless_gl.h"
#include "render/draw/draw.h"
#include "render/draw/shader_backend.h"
#include "support/drawing_oracle.h"

namespace {

// Odd sizes, so that rows are not a multiple of four bytes.
constexpr int kScreenWidth = 37;
constexpr int kScreenHeight = 23;
constexpr int kFrames = 5;  // odd: the last frame is the one left waiting at the end

using Rgb = std::array<uint8_t, 3>;

// Frame k: the screen in one colour with a 5x3 block of another whose place moves with k,
// given in bytes so that the expected pixels are exact (clearing to c / 255 stores c).
Rgb background(int k) { return {static_cast<uint8_t>(10 + 40 * k), static_cast<uint8_t>(200 - 30 * k), 77}; }
Rgb block(int k) { return {static_cast<uint8_t>(250 - 20 * k), 5, static_cast<uint8_t>(1 + 50 * k)}; }
constexpr int kBlockWidth = 5;
constexpr int kBlockHeight = 3;
int blockX(int k) { return 2 + 6 * k; }  // from the left
int blockY(int k) { return 1 + 4 * k; }  // from the bottom, as GL counts

void clearTo(const Rgb& c) {
    draw::clearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
    draw::clear(draw::ColorBufferBit);
}

void drawScreenPicture(const platform::FramebufferTarget& screen, int k) {
    draw::bindFramebuffer(draw::FramebufferBinding::ReadAndDraw, screen.framebuffer);
    draw::viewport(0, 0, screen.width, screen.height);
    draw::disable(draw::Cap::ScissorTest);
    clearTo(background(k));
    draw::enable(draw::Cap::ScissorTest);
    draw::scissor(blockX(k), blockY(k), kBlockWidth, kBlockHeight);
    clearTo(block(k));
    draw::disable(draw::Cap::ScissorTest);
}

// Frame k as the capture must give it: frameWidth x frameHeight, rows from the top, the
// screen picture centred on black.
std::vector<uint8_t> expectedFrame(int k, int frameWidth, int frameHeight) {
    const int left = (frameWidth - kScreenWidth) / 2;
    const int bottom = (frameHeight - kScreenHeight) / 2;
    std::vector<uint8_t> rgb(static_cast<size_t>(frameWidth * frameHeight * 3), 0);
    for (int row = 0; row < frameHeight; ++row) {
        const int y = frameHeight - 1 - row - bottom;  // on the screen, from the bottom
        for (int column = 0; column < frameWidth; ++column) {
            const int x = column - left;
            if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) continue;
            const bool inBlock =
                x >= blockX(k) && x < blockX(k) + kBlockWidth && y >= blockY(k) && y < blockY(k) + kBlockHeight;
            const Rgb c = inBlock ? block(k) : background(k);
            for (int i = 0; i < 3; ++i) rgb[static_cast<size_t>((row * frameWidth + column) * 3 + i)] = c[i];
        }
    }
    return rgb;
}

struct FrameSize {
    const char* name;
    int frameWidth;
    int frameHeight;
};

class FrameReadOverlapGL : public ::testing::TestWithParam<platform::GlProfile> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(platform::openHeadlessGl(gl_, kScreenWidth, kScreenHeight, error, GetParam())) << error;
        if (GetParam() != platform::GlProfile::Compatibility) {
            shader_ = std::make_unique<draw::ShaderBackend>(
                GetParam() == platform::GlProfile::Es ? draw::ShaderDialect::GlslEs300 : draw::ShaderDialect::Glsl330);
            draw::useBackend(*shader_);
        }
    }
    void TearDown() override {
        shader_.reset();
        draw::useDefaultBackend();
        platform::closeHeadlessGl(gl_);
    }

    platform::HeadlessGl gl_;
    std::unique_ptr<draw::ShaderBackend> shader_;
};

TEST_P(FrameReadOverlapGL, EveryFrameOnceInOrderAsTheReadAtOnceGivesIt) {
    // The frame as the screen picture itself, and a larger frame the picture is placed in.
    for (const FrameSize& size : {FrameSize{"the screen picture", kScreenWidth, kScreenHeight},
                                  FrameSize{"letterboxed", kScreenWidth + 6, kScreenHeight + 4}}) {
        SCOPED_TRACE(size.name);
        platform::FramebufferTarget screen;
        ASSERT_TRUE(platform::createFramebufferTarget(screen, kScreenWidth, kScreenHeight));
        FrameOutput output;
        std::string error;
        ASSERT_TRUE(openFrameOutput(output, size.frameWidth, size.frameHeight, 1, screen, error)) << error;
        // Mesa has pixel buffer objects on every kind of context: the overlapped path is the one tested.
        EXPECT_EQ(framesInFlight(output), 2);

        std::vector<std::vector<uint8_t>> atOnce;
        std::vector<std::vector<uint8_t>> overlapped;
        std::vector<uint8_t> rgb;
        for (int k = 0; k < kFrames; ++k) {
            drawScreenPicture(screen, k);
            readFrame(output, screen, rgb);
            atOnce.push_back(rgb);
            startFrameRead(output, screen);
            if (framesWaiting(output) == framesInFlight(output)) {
                ASSERT_TRUE(takeFrame(output, rgb));
                overlapped.push_back(rgb);
            }
        }
        // The last frame is still waiting when the drawing ends.
        EXPECT_EQ(framesWaiting(output), 1);
        while (framesWaiting(output) > 0) {
            ASSERT_TRUE(takeFrame(output, rgb));
            overlapped.push_back(rgb);
        }
        EXPECT_FALSE(takeFrame(output, rgb));

        ASSERT_EQ(overlapped.size(), static_cast<size_t>(kFrames));
        for (int k = 0; k < kFrames; ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            const std::vector<uint8_t> expected = expectedFrame(k, size.frameWidth, size.frameHeight);
            EXPECT_TRUE(atOnce[k] == expected);
            EXPECT_TRUE(overlapped[k] == expected);
        }
        closeFrameOutput(output);
        platform::deleteFramebufferTarget(screen);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryContextKind, FrameReadOverlapGL,
                         ::testing::Values(platform::GlProfile::Compatibility, platform::GlProfile::Core,
                                           platform::GlProfile::Es),
                         [](const auto& info) { return backendTestName(info.param); });

}  // namespace
