#include "platform/gl_entry_points.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
