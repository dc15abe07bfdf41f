/*
 * Opens one 800x600 headless context for a suite and resets the viewport and both matrices before
 * each test; other GL state carries over from test to test.
 */
#include "support/gl_fixture.h"

platform::HeadlessGl GlTest::gl_;
std::string GlTest::error_;

void GlTest::SetUpTestSuite() {
    // After a failed open gl_ is emptied, and SetUp then fails each test with the reason kept in
    // error_.
    if (!gl_.context && !platform::openHeadlessGl(gl_, 800, 600, error_)) gl_ = {};
}

void GlTest::TearDownTestSuite() { platform::closeHeadlessGl(gl_); }

void GlTest::SetUp() {
    ASSERT_NE(gl_.context, nullptr) << "no GL context: " << error_;
    glViewport(0, 0, gl_.width, gl_.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
