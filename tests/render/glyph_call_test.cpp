// Glyph lists left out where they cannot show, on a real GL: a unit-square glyph (advance
// 1.25, depth 0.2) under an orthographic view of [-1, 1] on each axis, 800x600 pixels, so a
// pixel column is 0.0025 wide. A glyph reaching a pixel's centre is drawn; one that misses
// the view by half a pixel, or is scaled to nothing, is left out, and drawing its list anyway
// would have lit no pixel.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/glyph_outlines.h"
#include "render/glyph_call.h"
#include "render/outline_font.h"
#include "render/render_context.h"
#include "support/gl_fixture.h"

namespace {

constexpr double kDepth = 0.2;
constexpr float kAdvance = 1.25f;
constexpr float kGlyphScale = 0.5f;

class GlyphCallGL : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        platform::GlyphOutline square;
        square.contours = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};  // counter-clockwise: filled inside
        square.advance = kAdvance;
        ctx_ = std::make_unique<RenderContext>();
        ctx_->fontListBase = draw::genLists(1);
        draw::newList(ctx_->fontListBase);
        emitExtrudedGlyph(square, kDepth);
        draw::endList();
        ctx_->fontSolids = {glyphSolidOf(square, kDepth)};
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glColor3f(1, 1, 1);
    }
    void TearDown() override { glDeleteLists(ctx_->fontListBase, 1); }

    // The glyph's origin at (x, y, z), scaled by scale.
    static void place(float x, float y, float z, float scale) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(x, y, z);
        glScalef(scale, scale, scale);
    }
    static int litPixels() {
        std::vector<uint8_t> red(800 * 600);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 800, 600, GL_RED, GL_UNSIGNED_BYTE, red.data());
        int lit = 0;
        for (uint8_t r : red) lit += r != 0;
        return lit;
    }
    static void clearPicture() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    std::unique_ptr<RenderContext> ctx_;
};

struct PlaceCase {
    const char* what;
    float x, y, z, scale;
    bool drawn;
};

TEST_F(GlyphCallGL, DrawsWhatReachesThePictureAndLeavesOutWhatCannot) {
    const PlaceCase cases[] = {
        // The square's left edge 1.5 pixels inside the right edge: the last column is lit.
        {"one and a half pixels inside the right edge", 1 - 0.00375f, -0.25f, 0, kGlyphScale, true},
        // Its left edge half a pixel beyond the right edge.
        {"half a pixel beyond the right edge", 1 + 0.00125f, -0.25f, 0, kGlyphScale, false},
        // Its top edge (y + 0.5) half a pixel (1/300 high) below the bottom edge.
        {"half a pixel below the bottom edge", -0.25f, -1 - 0.5f - 0.00167f, 0, kGlyphScale, false},
        // Front face at z, back face at z - 0.1, against the volume's side z = 1.
        {"just beyond the side z = 1", -0.25f, -0.25f, 1.1f + 0.001f, kGlyphScale, false},
        {"just reaching it", -0.25f, -0.25f, 1.1f - 0.001f, kGlyphScale, true},
        {"in the middle, scaled to nothing", -0.25f, -0.25f, 0, 0.0f, false},
        {"in the middle", -0.25f, -0.25f, 0, kGlyphScale, true},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        clearPicture();
        place(c.x, c.y, c.z, c.scale);
        EXPECT_EQ(callGlyphList(*ctx_, 0), c.drawn);
        if (c.drawn) {
            EXPECT_GT(litPixels(), 0);
        } else {
            EXPECT_EQ(litPixels(), 0);
            // The list itself, called at the same place, lights no pixel either.
            place(c.x, c.y, c.z, c.scale);
            glCallList(ctx_->fontListBase);
            EXPECT_EQ(litPixels(), 0);
        }
    }
}

TEST_F(GlyphCallGL, ALeftOutGlyphLeavesTheNormalAndPositionTheListWould) {
    for (const float scale : {kGlyphScale, 0.0f}) {
        SCOPED_TRACE(scale);
        glNormal3f(0.3f, 0.3f, 0.3f);
        place(2, 0, 0, scale);  // wholly right of the view, or squashed
        EXPECT_FALSE(callGlyphList(*ctx_, 0));
        GLfloat normal[3], modelView[16];
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        // The square's last wall runs from (0, 1) to (0, 0): its outward normal is -x.
        EXPECT_FLOAT_EQ(normal[0], -1);
        EXPECT_FLOAT_EQ(normal[1], 0);
        EXPECT_FLOAT_EQ(normal[2], 0);
        // Moved by the advance in the glyph's own units.
        EXPECT_FLOAT_EQ(modelView[12], 2 + kAdvance * scale);

        // The list, called, leaves the same.
        glNormal3f(0.3f, 0.3f, 0.3f);
        place(2, 0, 0, scale);
        glCallList(ctx_->fontListBase);
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        EXPECT_FLOAT_EQ(normal[0], -1);
        EXPECT_FLOAT_EQ(modelView[12], 2 + kAdvance * scale);
    }
}

TEST_F(GlyphCallGL, ACodeWithoutARecordedSolidIsAlwaysCalled) {
    place(2, 0, 0, 0);  // beyond the view and squashed: would be left out if known
    EXPECT_TRUE(callGlyphList(*ctx_, 1));
}

}  // namespace
