#pragma once
// A test fixture with a real headless GL context (Mesa under SDL's offscreen driver), shared
// by every test of a suite. Draw into the window's default framebuffer or your own FBO and
// read pixels back with glReadPixels.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/headless_gl.h"

class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static platform::HeadlessGl gl_;
    static std::string error_;
};
