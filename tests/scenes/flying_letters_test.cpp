// The flying letters: 110 dark letters until T = 99, nothing until 104.4, then 140 chrome
// letters of two glyphs each, one glyph each (and squeezed) from T = 153.

#include <cmath>

#include "render/glyph_solid.h"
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

// With the glyphs' solids known (here each list's one triangle, from (0, 0) to (1, 1) at
// z = 0), a letter in the invisible half of its cycle is left out. The whole swarm is shrunk
// into the view, so the only letters left out are those at zero scale: worked out from the
// generator, a letter whose phase z lies in [2.5, 5) has f = 0.
TEST_F(FlyingLettersGL, LettersAtZeroScaleAreLeftOutWhenTheGlyphSolidsAreKnown) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    ctx->fontListBase = makeTriangleGlyphs();
    GlyphSolid triangle;
    triangle.hasFaces = true;
    triangle.box = {{0, 0, 0}, {1, 1, 0}};
    triangle.endNormal[2] = 1;
    ctx->fontSolids.assign(256, triangle);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(0.05f, 0.05f, 0.05f);

    const double pi = std::acos(-1.0);
    struct Case {
        double T;
        int letters;
        int draws;   // numbers drawn per letter
        int glyphs;  // glyphs per letter
    };
    for (const Case& c : {Case{50, 110, 9, 1}, Case{90, 110, 9, 1}, Case{120, 140, 10, 2}, Case{170, 140, 9, 1}}) {
        Lcg random(12001);
        GLuint shown = 0;
        int atZero = 0;
        for (int letter = 0; letter < c.letters; ++letter) {
            const double r1 = random.next();
            const double r2 = random.next();
            const double z = 5 * fracPart(r2 + 0.04 * c.T * (0.3 + 0.7 * r1));
            const double f = clampTo(2.2 * std::sin(0.4 * pi * z), 0, 1);
            for (int i = 2; i < c.draws; ++i) random.next();
            if (f > 0)
                shown += static_cast<GLuint>(c.glyphs);
            else
                ++atZero;
        }
        EXPECT_GT(atZero, c.letters / 4) << c.T;  // a good share of the swarm is at zero
        const GLuint n = countPrimitives([&] {
            scenes::drawDarkLetters(*demo, *ctx, c.T);
            scenes::drawChromeLetters(*demo, *ctx, c.T);
        });
        EXPECT_EQ(n, shown) << "T = " << c.T;
    }
    glDeleteLists(ctx->fontListBase, 256);
}

}  // namespace
