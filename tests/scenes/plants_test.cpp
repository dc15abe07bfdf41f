// The plants: stems frozen into their own display lists in the first frame with T >= 53
// (a frame without stems), and leaves that fly off five seconds after their turn comes.

#include "scenes/scene_blocks.h"
#include "scenes/scene_test_support.h"

namespace {

using namespace scenes_test;
using PlantsGL = SceneTest;

GLuint countFrame(MainDemo& demo, RenderContext& ctx, double T) {
    return countPrimitives([&] { scenes::drawPlants(demo, ctx, T); });
}

GLuint countStemLists(const MainDemo& demo) {
    return countPrimitives([&] {
        for (GLuint list : demo.plantLists) glCallList(list);
    });
}

// Leaves issued in a frame: leaf m of plant k exists while m < 1.8·T − 4 and is gone from
// T = 76 + 0.2·m + 0.3·k + 5 on.
GLuint expectedLeaves(double T) {
    GLuint leaves = 0;
    for (int k = 0; k < 7; ++k)
        for (int m = 0; m < 1.8 * T - 4; ++m)
            if (T < 81 + 0.2 * m + 0.3 * k) ++leaves;
    return leaves;
}

TEST_F(PlantsGL, StemsAreCompiledInTheFirstFrameFromFiftyThreeAndThatFrameShowsNone) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    ctx->fontListBase = makeTriangleGlyphs();

    // Growing stems are drawn directly; nothing is compiled yet.
    const GLuint growing = countFrame(*demo, *ctx, 52.9);
    EXPECT_GT(growing, expectedLeaves(52.9));
    EXPECT_EQ(demo->plantListsCompiled, 0);

    const GLuint compileFrame = countFrame(*demo, *ctx, 53.0);
    ASSERT_EQ(demo->plantListsCompiled, 1);
    for (GLuint list : demo->plantLists) {
        EXPECT_TRUE(glIsList(list));
        // Never one of the glyph lists.
        EXPECT_TRUE(list < ctx->fontListBase || list >= ctx->fontListBase + 256) << list;
    }
    const GLuint stems = countStemLists(*demo);
    EXPECT_GT(stems, 0u);

    // The compile frame holds the leaves only; the next frame calls the lists again.
    EXPECT_EQ(compileFrame, expectedLeaves(53.0));
    EXPECT_EQ(countFrame(*demo, *ctx, 53.0), expectedLeaves(53.0) + stems);

    // The stems stay frozen: the same lists, called every frame until T = 99.
    EXPECT_EQ(countFrame(*demo, *ctx, 95), stems);
    EXPECT_EQ(countFrame(*demo, *ctx, 99), 0u);
    glDeleteLists(ctx->fontListBase, 256);
}

TEST_F(PlantsGL, LeafFliesAwayFiveSecondsAfterItsTurn) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    countFrame(*demo, *ctx, 53.0);
    const GLuint stems = countStemLists(*demo);

    // Times between the tenths at which leaves leave, so no comparison sits on a boundary.
    for (double T : {60.05, 80.95, 81.05, 83.05, 86.55, 88.95}) {
        EXPECT_EQ(countFrame(*demo, *ctx, T), stems + expectedLeaves(T)) << "T = " << T;
    }
    // Leaf 0 of plant 0 is the first to go, at T = 81, and the only one by 81.05.
    EXPECT_EQ(countFrame(*demo, *ctx, 80.95) - countFrame(*demo, *ctx, 81.05), 1u);
    // From T = 89 no leaves at all.
    EXPECT_EQ(countFrame(*demo, *ctx, 89.0), stems);
}

TEST_F(PlantsGL, NothingGrowsBeforeThirtyFive) {
    auto demo = makeDemo();
    auto ctx = makeContext();
    EXPECT_EQ(countFrame(*demo, *ctx, 35.0), 0u);
    // Just after 35 the stems are too short to draw, but the (still sizeless) leaves exist.
    EXPECT_EQ(countFrame(*demo, *ctx, 35.5), expectedLeaves(35.5));
}

}  // namespace
