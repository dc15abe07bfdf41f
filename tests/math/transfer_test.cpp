/*
 * Checks moving RGB pixels between memory, textures and the framebuffer, and finding a texture by
 * slot number. Image rows are tightly packed at three bytes a pixel, and the sizes are chosen so
 * that a row is not a multiple of four bytes, where GL's default row alignment would add padding.
 * Textures are checked by reading them back through textureBytes, slots by asking GL which texture
 * is bound.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "math/billboard.h"
#include "render/render_context.h"
#include "render/texture_slot.h"
#include "support/gl_fixture.h"

namespace {

using TransferGL = GlTest;

// Leaves the texture bound. Pack alignment must be 1 during the read: with 4, rows of 18 bytes
// would start 20 apart, and three rows would need 58 bytes in a buffer of 54. The default of 4 is
// put back afterwards.
std::vector<uint8_t> textureBytes(GLuint texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return out;
}

TEST_F(TransferGL, UploadTakesTightlyPackedRowsAndKeepsTheAlignment) {
    // 6 pixels of 3 bytes: 18-byte rows, not a multiple of four.
    const int w = 6, h = 3;
    std::vector<uint8_t> image(w * h * 3);
    // Because 7 is odd, the 54 bytes are all different, so a shifted or padded row cannot match by
    // chance.
    for (size_t k = 0; k < image.size(); ++k) image[k] = static_cast<uint8_t>(7 * k + 1);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    uploadImage(texture, w, h, image.data());
    GLint unpack = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    EXPECT_EQ(unpack, 4);
    EXPECT_EQ(textureBytes(texture, w, h), image);
    glDeleteTextures(1, &texture);
}

TEST_F(TransferGL, ReadBackAndCopyTakeTheLowerLeftCorner) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A red block at the lower left, 3x2 pixels.
    glEnable(GL_SCISSOR_TEST);
    // The scissor box limits glClear, so a second clear paints the block without drawing any
    // geometry.
    glScissor(0, 0, 3, 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const int w = 5, h = 4;  // 15-byte rows
    // One extra byte holds 99 as a marker. If the rows were padded to 16 bytes, the last one would
    // end at byte 63 and overwrite the marker at index 60.
    std::vector<uint8_t> pixels(w * h * 3 + 1, 99);
    readBack(0, w, h, pixels.data());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &pixels[(y * w + x) * 3];
            const bool red = x < 3 && y < 2;  // row 0 is the bottom row
            EXPECT_EQ(p[0], red ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[1], 0);
        }
    }
    EXPECT_EQ(pixels.back(), 99);  // nothing written past the block

    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The texture starts out all zero, so red texels can only come from the copy.
    const std::vector<uint8_t> zero(8 * 8 * 3, 0);
    uploadImage(texture, 8, 8, zero.data());
    copyToTexture(texture, 4, 4);
    const std::vector<uint8_t> copied = textureBytes(texture, 8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(copied[(y * 8 + x) * 3], x < 3 && y < 2 ? 255 : 0) << x << "," << y;
    }
    glDeleteTextures(1, &texture);
}

TEST_F(TransferGL, SlotsBelowTheAbsoluteRangeAreRelativeToTheBase) {
    auto ctx = std::make_unique<RenderContext>();
    GLuint names[4] = {};
    glGenTextures(4, names);
    ctx->textureSlots[5] = names[0];
    ctx->textureSlots[15] = names[1];
    ctx->textureSlots[kAbsoluteSlotStart] = names[2];
    ctx->textureSlots[90000] = names[3];
    struct Case {
        int base, slot;
        GLuint want;
    };
    const Case cases[] = {
        {0, 5, names[0]},
        {10, 5, names[1]},
        {10, kAbsoluteSlotStart, names[2]},  // absolute: the base is not added
        {10, 90000, names[3]},
        {0, 7, 0},                       // never filled: the default texture
        {0, -3, 0},                      // outside the table: the default texture
        {kTextureSlotCount, 84999, 0},
        {0, kTextureSlotCount, 0},
    };
    for (const Case& k : cases) {
        // Another texture is bound before each call, so an expected 0 shows that the call bound
        // the default texture and did not just leave the binding as it was.
        glBindTexture(GL_TEXTURE_2D, names[3]);
        ctx->textureSlotBase = k.base;
        bindTextureSlot(*ctx, k.slot);
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), k.want) << "base " << k.base << " slot " << k.slot;
    }
    glDeleteTextures(4, names);
}

}  // namespace
