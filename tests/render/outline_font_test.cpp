#include <GL/gl.h>
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/glyph_outlines.h"
#include "render/outline_font.h"
#include "render/render_context.h"
#include "support/gl_fixture.h"
#include "support/show_data.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kEmPixels = 256;

class OutlineFontGL : public GlTest {
protected:
    static void SetUpTestSuite() {
        GlTest::SetUpTestSuite();
        if (!gl_.context) return;
        // The font file is named relative to the data folder, as the program runs in it.
        const std::filesystem::path startFolder = std::filesystem::current_path();
        std::filesystem::current_path(HALVEX_TEST_DATA_DIR);
        ctx_ = std::make_unique<RenderContext>();
        ctx_->createOutlineFont();
        std::filesystem::current_path(startFolder);
    }
    static void TearDownTestSuite() {
        ctx_.reset();
        GlTest::TearDownTestSuite();
    }
    static GLuint list(int code) { return ctx_->fontListBase + static_cast<GLuint>(code); }

    static std::unique_ptr<RenderContext> ctx_;
};

std::unique_ptr<RenderContext> OutlineFontGL::ctx_;

// The glyph drawn flat in white, 256 pixels to the em, its origin at (x0, y0) pixels.
// With cullBack, only faces turned towards the viewer are drawn.
std::vector<uint8_t> drawSilhouette(GLuint glyphList, int x0, int y0, bool cullBack = false) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    if (cullBack) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(static_cast<float>(x0), static_cast<float>(y0), 0);
    glScalef(kEmPixels, kEmPixels, kEmPixels);
    glCallList(glyphList);
    std::vector<uint8_t> red(kWidth * kHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RED, GL_UNSIGNED_BYTE, red.data());
    return red;
}

// FreeType's own rendering of the glyph, unhinted, at the same scale and origin.
std::vector<uint8_t> freeTypeSilhouette(char code, int x0, int y0) {
    std::vector<uint8_t> mask(kWidth * kHeight, 0);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return mask;
    if (FT_New_Face(library, showFontFile().string().c_str(), 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, kEmPixels, kEmPixels);
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            for (unsigned r = 0; r < bitmap.rows; ++r) {
                for (unsigned c = 0; c < bitmap.width; ++c) {
                    const int x = x0 + face->glyph->bitmap_left + static_cast<int>(c);
                    const int y = y0 + face->glyph->bitmap_top - static_cast<int>(r) - 1;
                    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
                    mask[static_cast<size_t>(y) * kWidth + x] = bitmap.buffer[r * bitmap.pitch + c];
                }
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return mask;
}

struct Triangle {
    double v[3][3];
};

// Every polygon that the glyph's solid emits, in window coordinates, through GL's feedback
// mode. The solid is emitted directly: Mesa 22's feedback of display lists that mix
// primitive types is unreliable (wrong counts, crashes), while drawing them is not.
std::vector<Triangle> feedbackTriangles(const platform::GlyphOutline& glyph) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    emitExtrudedGlyph(glyph, kFontExtrusion);
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<Triangle> triangles;
    for (GLint i = 0; i < used;) {
        const auto token = static_cast<GLint>(buffer[i++]);
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        const auto n = static_cast<int>(buffer[i++]);
        std::vector<std::array<double, 3>> corners(static_cast<size_t>(n));
        for (auto& corner : corners) {
            for (double& c : corner) c = buffer[i++];
        }
        for (int k = 1; k + 1 < n; ++k) {
            Triangle t{};
            for (int d = 0; d < 3; ++d) {
                t.v[0][d] = corners[0][d];
                t.v[1][d] = corners[static_cast<size_t>(k)][d];
                t.v[2][d] = corners[static_cast<size_t>(k + 1)][d];
            }
            triangles.push_back(t);
        }
    }
    return triangles;
}

TEST_F(OutlineFontGL, GlyphSilhouetteMatchesFreeTypeRendering) {
    for (char code : {'B', 'g', 'Q', '&', 'M'}) {
        const std::vector<uint8_t> drawn = drawSilhouette(list(code), 200, 200);
        const std::vector<uint8_t> reference = freeTypeSilhouette(code, 200, 200);
        int both = 0, either = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            const bool a = drawn[i] >= 128;
            const bool b = reference[i] >= 128;
            both += a && b;
            either += a || b;
        }
        ASSERT_GT(either, 2000) << code;
        EXPECT_GT(static_cast<double>(both) / either, 0.98) << code;
    }
}

TEST_F(OutlineFontGL, GlyphIsAClosedSolidOfDepthOneFifthEm) {
    // Identity matrices: window coordinates are object coordinates scaled by (400, 300, 0.5)
    // and shifted, which keeps orientation; the glyph sits inside the clip volume.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-0.5f, -0.4f, 0.0f);
    glDisable(GL_CULL_FACE);
    std::vector<platform::GlyphOutline> glyphs;
    std::string error;
    ASSERT_TRUE(platform::loadGlyphOutlines(showFontFile().string(), 0, 123, 0.002, glyphs, error)) << error;
    for (char code : {'B', 'o', 'A', '%'}) {
        glPushMatrix();
        const std::vector<Triangle> triangles = feedbackTriangles(glyphs[static_cast<size_t>(code)]);
        glPopMatrix();
        ASSERT_GT(triangles.size(), 20u) << code;
        using Key = std::tuple<long, long, long>;
        auto key = [](const double* v) {
            return Key{std::lround(v[0] * 64), std::lround(v[1] * 64), std::lround(v[2] * 1e5)};
        };
        // Closed and consistently oriented: every directed edge is matched by its reverse.
        std::map<std::pair<Key, Key>, int> edges;
        double volume = 0, frontArea = 0;
        double zMin = 1, zMax = 0;
        for (const Triangle& t : triangles) {
            for (int e = 0; e < 3; ++e) edges[{key(t.v[e]), key(t.v[(e + 1) % 3])}]++;
            const double* a = t.v[0];
            const double* b = t.v[1];
            const double* c = t.v[2];
            volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                       a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
            const double area = ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
            if (a[2] > 0.49 && b[2] > 0.49 && c[2] > 0.49) frontArea += area;
            for (int k = 0; k < 3; ++k) {
                zMin = std::min(zMin, t.v[k][2]);
                zMax = std::max(zMax, t.v[k][2]);
            }
        }
        int unmatched = 0;
        for (const auto& [edge, count] : edges) {
            const auto reverse = edges.find({edge.second, edge.first});
            if (reverse == edges.end() || reverse->second != count) ++unmatched;
        }
        EXPECT_EQ(unmatched, 0) << code;
        // Front face at z = 0 (window depth 0.5), back face 0.2 em behind (depth 0.4).
        EXPECT_NEAR(zMax, 0.5, 1e-6) << code;
        EXPECT_NEAR(zMin, 0.4, 1e-6) << code;
        // Outward normals: a positive volume equal to the front area times the depth.
        EXPECT_GT(frontArea, 0) << code;
        EXPECT_NEAR(volume / (frontArea * 0.1), 1.0, 0.01) << code;
    }
}

TEST_F(OutlineFontGL, FrontFacesFaceTheViewerAndBackFacesTheOtherWay) {
    // With back faces culled, the glyph seen from the front and from behind covers the same
    // silhouette (mirrored), because each side shows its own face.
    const std::vector<uint8_t> front = drawSilhouette(list('B'), 200, 200, true);
    glMatrixMode(GL_MODELVIEW);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(600, 200, 0);
    glRotatef(180, 0, 1, 0);
    glScalef(kEmPixels, kEmPixels, kEmPixels);
    glCallList(list('B'));
    std::vector<uint8_t> back(kWidth * kHeight);
    glReadPixels(0, 0, kWidth, kHeight, GL_RED, GL_UNSIGNED_BYTE, back.data());
    glDisable(GL_CULL_FACE);
    int frontCount = 0, mirroredMatches = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (front[static_cast<size_t>(y) * kWidth + x] < 128) continue;
            ++frontCount;
            const int mx = 800 - x - 1;
            if (mx >= 0 && back[static_cast<size_t>(y) * kWidth + mx] >= 128) ++mirroredMatches;
        }
    }
    ASSERT_GT(frontCount, 2000);
    EXPECT_GT(static_cast<double>(mirroredMatches) / frontCount, 0.98);
}

TEST_F(OutlineFontGL, EachCallAdvancesByTheGlyphAdvance) {
    std::vector<platform::GlyphOutline> glyphs;
    std::string error;
    ASSERT_TRUE(platform::loadGlyphOutlines(showFontFile().string(), 'W', 1, 0.002, glyphs, error));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glCallList(list('W'));
    glCallList(list('W'));
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[12], 2 * glyphs[0].advance, 1e-6);
    EXPECT_FLOAT_EQ(m[13], 0.0f);
    EXPECT_FLOAT_EQ(m[14], 0.0f);
}

TEST_F(OutlineFontGL, CodesFrom123OnDrawNothing) {
    // All reserved lists drawn over one another at 256 pixels to the em: nothing is drawn
    // and the position does not move.
    const std::vector<uint8_t> brace = drawSilhouette(list('{'), 200, 200);
    EXPECT_EQ(std::count_if(brace.begin(), brace.end(), [](uint8_t v) { return v > 0; }), 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(200, 200, 0);
    glScalef(kEmPixels, kEmPixels, kEmPixels);
    GLfloat before[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    for (int code = 123; code < 256; ++code) glCallList(list(code));
    GLfloat after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(after[k], before[k]) << k;
    std::vector<uint8_t> red(kWidth * kHeight);
    glReadPixels(0, 0, kWidth, kHeight, GL_RED, GL_UNSIGNED_BYTE, red.data());
    EXPECT_EQ(std::count_if(red.begin(), red.end(), [](uint8_t v) { return v > 0; }), 0);
    // The last glyph list, 'z' (122), does draw.
    const std::vector<uint8_t> z = drawSilhouette(list('z'), 200, 200);
    EXPECT_GT(std::count_if(z.begin(), z.end(), [](uint8_t v) { return v >= 128; }), 2000);
}

TEST_F(OutlineFontGL, EachGlyphSolidBoundsWhatItsListDrawsAndLeavesItsLastNormal) {
    // The letters' codes, 'B' to '_', outlined as the program outlines them. Identity matrices
    // but a move of half an em to the left: window x, y = 400 (x + 0.5), 300 (y + 1), depth
    // (z + 1) / 2, every glyph (at most an em wide) wholly inside the view.
    std::vector<platform::GlyphOutline> glyphs;
    std::string error;
    ASSERT_TRUE(platform::loadGlyphOutlines(showFontFile().string(), 0, 96, kFontFlatness, glyphs, error)) << error;
    ASSERT_GE(ctx_->fontSolids.size(), 96u);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    for (int code = 'B'; code <= '_'; ++code) {
        SCOPED_TRACE(static_cast<char>(code));
        const GlyphSolid& solid = ctx_->fontSolids[static_cast<size_t>(code)];
        ASSERT_TRUE(solid.hasFaces);
        glLoadIdentity();
        glTranslatef(-0.5f, 0, 0);
        const std::vector<Triangle> triangles = feedbackTriangles(glyphs[static_cast<size_t>(code)]);
        ASSERT_GE(triangles.size(), 12u);  // at least a box: 'I'
        double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
        for (const Triangle& t : triangles) {
            for (const auto& v : t.v) {
                const double p[3] = {v[0] / 400 - 0.5, v[1] / 300 - 1, 2 * v[2] - 1};
                for (int d = 0; d < 3; ++d) {
                    low[d] = std::min(low[d], p[d]);
                    high[d] = std::max(high[d], p[d]);
                }
            }
        }
        // Every vertex drawn lies in the box, and the box is no larger than what is drawn.
        for (int d = 0; d < 3; ++d) {
            EXPECT_NEAR(low[d], solid.box.min[d], 2e-5) << d;
            EXPECT_NEAR(high[d], solid.box.max[d], 2e-5) << d;
            EXPECT_GE(low[d], solid.box.min[d] - 2e-5) << d;
            EXPECT_LE(high[d], solid.box.max[d] + 2e-5) << d;
        }
        // The list leaves the normal of its last wall and moves by the advance.
        glNormal3f(0.5f, 0.5f, 0.5f);
        glLoadIdentity();
        glCallList(list(code));
        GLfloat normal[3], m[16];
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glLoadIdentity();
        for (int d = 0; d < 3; ++d) EXPECT_EQ(normal[d], solid.endNormal[d]) << d;
        EXPECT_NEAR(std::hypot(normal[0], normal[1]), 1.0, 1e-6);
        EXPECT_FLOAT_EQ(m[12], static_cast<float>(glyphs[static_cast<size_t>(code)].advance));
        EXPECT_EQ(solid.advance, static_cast<float>(glyphs[static_cast<size_t>(code)].advance));
    }
}

TEST_F(OutlineFontGL, ListsAreConsecutiveNamesFromTheBase) {
    EXPECT_NE(ctx_->fontListBase, 0u);
    for (int code = 0; code < 256; code += 51) EXPECT_TRUE(glIsList(list(code))) << code;
}

}  // namespace
