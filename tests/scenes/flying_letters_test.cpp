// The flying letters: 110 dark letters until T = 99, nothing until 104.4, then 140 chrome
// letters of two glyphs each, one glyph each (and squeezed) from T = 153.

#include "scenes/emitted_geometry.h"
#include "scenes/scene_blocks.h"
#include "scenes/scene_test_support.h"

namespace {

using namespace scenes_test;
using FlyingLettersGL = SceneTest;

struct LetterCase {
    double T;
    GLuint glyphs;  // each test glyph list is one triangle
};

TEST_F(FlyingLettersGL, NoLettersBetweenNinetyNineAndOneHundredFourPointFour) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    ctx->fontListBase = makeTriangleGlyphs();
    const LetterCase cases[] = {
        {0, 110}, {50, 110}, {98.9, 110}, {99, 0}, {99.5, 0}, {104.3, 0}, {104.4, 280}, {120, 280}, {152.9, 280},
        {153, 140}, {185, 140},
    };
    for (const LetterCase& c : cases) {
        const GLuint n = countPrimitives([&] {
            scenes::drawDarkLetters(*demo, *ctx, c.T);
            scenes::drawChromeLetters(*demo, *ctx, c.T);
        });
        EXPECT_EQ(n, c.glyphs) << "T = " << c.T;
    }
    glDeleteLists(ctx->fontListBase, 256);
}

TEST_F(FlyingLettersGL, LettersAreGlyphsBToVAndChromePairsReachCode96) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    // Each glyph list records its code by drawing that many points.
    ctx->fontListBase = glGenLists(256);
    for (GLuint c = 0; c < 256; ++c) {
        glNewList(ctx->fontListBase + c, GL_COMPILE);
        glBegin(GL_POINTS);
        for (GLuint i = 0; i < c; ++i) glVertex3f(0, 0, 0);
        glEnd();
        glEndList();
    }
    // The codes worked out from the generator: seed 12001, nine draws per dark letter with
    // the code from the ninth; the chrome letters continue the stream, ten draws each with
    // codes from the ninth (times 20) and the tenth (times 30).
    Lcg random(12001);
    GLuint darkCodes = 0;
    for (int letter = 0; letter < 110; ++letter) {
        for (int i = 0; i < 8; ++i) random.next();
        darkCodes += 66 + static_cast<GLuint>(20 * random.next());
    }
    EXPECT_EQ(countPrimitives([&] { scenes::drawDarkLetters(*demo, *ctx, 50); }), darkCodes);

    random = Lcg(12001);
    GLuint chromeCodes = 0;
    for (int letter = 0; letter < 140; ++letter) {
        for (int i = 0; i < 8; ++i) random.next();
        chromeCodes += 66 + static_cast<GLuint>(20 * random.next());
        chromeCodes += 66 + static_cast<GLuint>(30 * random.next());
    }
    const GLuint chrome = countPrimitives([&] {
        scenes::drawDarkLetters(*demo, *ctx, 110);
        scenes::drawChromeLetters(*demo, *ctx, 110);
    });
    EXPECT_EQ(chrome, chromeCodes);
    glDeleteLists(ctx->fontListBase, 256);
}

}  // namespace
