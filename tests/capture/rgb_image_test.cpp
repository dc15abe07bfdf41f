// The comparison behind the golden frames: what counts as a difference, and the picture
// that shows where.

#include "support/rgb_image.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

RgbImage plain(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    RgbImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), {r, g, b});
    return image;
}

TEST(RgbImage, DifferencesWithinTheToleranceDoNotCount) {
    const RgbImage expected = plain(10, 10, 100, 100, 100);
    RgbImage actual = expected;
    actual.pixels[0] = 104;       // within a tolerance of 4
    actual.pixels[3 * 7 + 2] = 90;  // pixel 7, blue off by 10
    actual.pixels[3 * 9 + 1] = 255; // pixel 9, green off by 155
    const ImageDifference d = compareImages(expected, actual, 4);
    ASSERT_TRUE(d.sameSize);
    EXPECT_EQ(d.largest, 155);
    EXPECT_EQ(d.pixelsOver, 2);
    EXPECT_DOUBLE_EQ(d.shareOver, 0.02);
    EXPECT_DOUBLE_EQ(d.meanDifference, (4.0 + 10.0 + 155.0) / 300.0);
    EXPECT_FALSE(compareImages(expected, plain(10, 9, 100, 100, 100), 4).sameSize);
    // Signed means per channel, actual minus expected, over all 100 pixels.
    EXPECT_DOUBLE_EQ(d.meanSigned[0], 0.04);
    EXPECT_DOUBLE_EQ(d.meanSigned[1], 1.55);
    EXPECT_DOUBLE_EQ(d.meanSigned[2], -0.1);
}

TEST(RgbImage, ReductionAndResizeKeepTheLight) {
    // 2x2 blocks of 0, 1, 2, 3 average to 1.5 and round up; 10 and 20 average exactly.
    RgbImage big = plain(4, 2, 0, 10, 20);
    big.pixels[1 * 3] = 1;  // the block's top right
    big.pixels[4 * 3] = 2;  // bottom left (the second row starts at pixel 4)
    big.pixels[5 * 3] = 3;
    const RgbImage small = reduceTwoByTwo(big);
    ASSERT_EQ(small.width, 2);
    ASSERT_EQ(small.height, 1);
    EXPECT_EQ(small.pixels, (std::vector<uint8_t>{2, 10, 20, 0, 10, 20}));

    // A ramp 0, 100 across two pixels, resized to four: centres at -0.25, 0.25, 0.75, 1.25 of
    // the source, edges repeated: 0, 25, 75, 100.
    RgbImage ramp = plain(2, 1, 0, 0, 0);
    ramp.pixels[3] = 100;
    const RgbImage wide = resizeBilinear(ramp, 4, 2);
    ASSERT_EQ(wide.width, 4);
    ASSERT_EQ(wide.height, 2);
    const int expected[] = {0, 25, 75, 100};
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(wide.pixels[static_cast<size_t>(row * 4 + x) * 3], expected[x]);
    EXPECT_EQ(crop(wide, 1, 1, 2, 1).pixels, (std::vector<uint8_t>{25, 0, 0, 75, 0, 0}));
}

TEST(RgbImage, DifferencePictureMarksPixelsBeyondTheToleranceInRed) {
    const RgbImage expected = plain(3, 1, 120, 120, 120);
    RgbImage actual = expected;
    actual.pixels[3] = 122;  // small: blue
    actual.pixels[6] = 20;   // large: red
    const RgbImage d = differenceImage(expected, actual, 4);
    EXPECT_EQ(d.pixels[0], 30);  // same: a quarter of the grey
    EXPECT_EQ(d.pixels[2], 30);
    EXPECT_EQ(d.pixels[3], 30);
    EXPECT_GT(d.pixels[5], 30);  // blue raised
    EXPECT_EQ(d.pixels[6], 228);
    EXPECT_EQ(d.pixels[7], 0);
}

TEST(RgbImage, PngRoundTrip) {
    TempDir scratch;
    RgbImage image = plain(5, 4, 1, 2, 3);
    image.pixels[10] = 250;
    std::string error;
    ASSERT_TRUE(writePngImage(scratch.file("a.png"), image, error)) << error;
    RgbImage back;
    ASSERT_TRUE(readPngImage(scratch.file("a.png"), back, error)) << error;
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 4);
    EXPECT_EQ(back.pixels, image.pixels);
    EXPECT_FALSE(readPngImage(scratch.file("missing.png"), back, error));
}

}  // namespace
