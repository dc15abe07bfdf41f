#include "platform/gl_entry_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_gl.h"
#include "platform/window.h"
#include "support/gl_fixture.h"

namespace {

using GLint_ = GLint;
using MissingFunction = GLint_ (*)(GLint_);
constexpr char kMissingName[] = "halvexNoSuchEntryPoint";
MissingFunction missingEntry = &platform::LazyEntry<MissingFunction>::resolve<&missingEntry, kMissingName>;

using LazyEntryGL = GlTest;

TEST_F(LazyEntryGL, MissingFunctionReturnsZeroAndStaysUnresolved) {
    if (platform::glProcAddress(kMissingName) != nullptr) GTEST_SKIP() << "the loader invents entry points";
    const MissingFunction before = missingEntry;
    EXPECT_EQ(missingEntry(7), 0);
    EXPECT_EQ(missingEntry, before);  // the next call tries again
    EXPECT_EQ(missingEntry(7), 0);
}

TEST_F(LazyEntryGL, FramebufferEntriesResolveOnFirstCall) {
    platform::FramebufferTarget target;
    ASSERT_TRUE(platform::createFramebufferTarget(target, 64, 32));
    EXPECT_EQ(fbo::checkFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(fbo::checkFramebufferStatus, reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
                                                platform::glProcAddress("glCheckFramebufferStatus")));
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(depth, 24);
    EXPECT_EQ(stencil, 8);
    platform::deleteFramebufferTarget(target);
    platform::deleteFramebufferTarget(target);  // twice is harmless
    EXPECT_EQ(target.framebuffer, 0u);
}

// The presentation blit: the picture lands on the drawable as it was drawn.
TEST_F(LazyEntryGL, PresentationShowsTheScreenPicture) {
    platform::FramebufferTarget screen;
    ASSERT_TRUE(platform::createFramebufferTarget(screen, 800, 600));
    glViewport(0, 0, 800, 600);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);  // left by the show: the blit must not obey it
    glScissor(0, 0, 10, 10);
    platform::presentScreen(gl_.window, screen);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), screen.framebuffer);
    fbo::bindFramebuffer(GL_FRAMEBUFFER, 0);
    // Under the offscreen driver the drawable is single buffered, so the blit is readable.
    glReadBuffer(GL_FRONT);
    std::vector<unsigned char> p(4);
    glReadPixels(700, 500, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[0], 0);
    platform::deleteFramebufferTarget(screen);
}

// Presenting leaves the state the show drew with as it was, on every kind of context the
// show draws on (an OpenGL ES context, as in a web page, has no attribute stack to keep it
// in): the scissor test, the colour mask and the clear colour.
class PresentationStateGL : public ::testing::TestWithParam<platform::GlProfile> {};

TEST_P(PresentationStateGL, ScissorColourMaskAndClearColourAreKept) {
    platform::HeadlessGl gl;
    std::string error;
    if (!platform::openHeadlessGl(gl, 64, 48, error, GetParam())) GTEST_SKIP() << "no such context here: " << error;
    platform::FramebufferTarget screen;
    ASSERT_TRUE(platform::createFramebufferTarget(screen, 32, 24));
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glClearColor(0.25f, 0.5f, 0.75f, 0.125f);
    while (glGetError() != GL_NO_ERROR) {
    }
    // 32x24 on 64x48: the picture is fitted to 64x48, so the window is cleared and scaled onto.
    platform::presentScreen(gl.window, screen);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[3], 4);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_TRUE);
    EXPECT_EQ(mask[1], GL_FALSE);
    EXPECT_EQ(mask[2], GL_TRUE);
    EXPECT_EQ(mask[3], GL_FALSE);
    GLfloat colour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_FLOAT_EQ(colour[3], 0.125f);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), screen.framebuffer);
    platform::deleteFramebufferTarget(screen);
    platform::closeHeadlessGl(gl);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PresentationStateGL,
                         ::testing::Values(platform::GlProfile::Compatibility, platform::GlProfile::Core,
                                           platform::GlProfile::Es),
                         [](const ::testing::TestParamInfo<platform::GlProfile>& info) {
                             switch (info.param) {
                                 case platform::GlProfile::Compatibility: return std::string("Compatibility");
                                 case platform::GlProfile::Core: return std::string("Core");
                                 case platform::GlProfile::Es: return std::string("Es");
                             }
                             return std::string("Unknown");
                         });

}  // namespace
