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
