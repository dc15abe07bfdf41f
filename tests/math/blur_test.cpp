#include <gtest/gtest.h>

#include <vector>

#include "math/billboard.h"

namespace {

constexpr int kSide = 128;
constexpr int kPixels = kSide * kSide;
constexpr int kFirstWritten = 1;
constexpr int kLastWritten = 13430;

using Image = std::vector<uint8_t>;

Image filled(uint8_t r, uint8_t g, uint8_t b) {
    Image image(kPixels * 3);
    for (int p = 0; p < kPixels; ++p) {
        image[3 * p] = r;
        image[3 * p + 1] = g;
        image[3 * p + 2] = b;
    }
    return image;
}

uint8_t red(const Image& image, int row, int column) { return image[3 * (row * kSide + column)]; }

TEST(Blur128, UniformRedBecomesUniformGreyInTheWrittenRange) {
    const Image src = filled(160, 7, 250);  // only red is read
    Image dst = filled(1, 2, 3);
    blur128(src.data(), dst.data());
    for (int p = 0; p < kPixels; ++p) {
        const uint8_t* px = &dst[3 * p];
        if (p < kFirstWritten || p > kLastWritten) {
            EXPECT_EQ(px[0], 1) << p;  // not written
            EXPECT_EQ(px[2], 3) << p;
        } else if (p < 3) {
            // The first two outputs have one tap before the image, read as 0: 15/16 of the value.
            EXPECT_EQ(px[0], 150) << p;
        } else {
            ASSERT_EQ(px[0], 160) << p;
            ASSERT_EQ(px[1], 160) << p;
            ASSERT_EQ(px[2], 160) << p;
        }
    }
}

TEST(Blur128, MovesTheImageDownByThreeRows) {
    // One bright row: the kernel's row weights 3, 2, 6, 2, 3 (of 16) land on rows R, R-2, R-3,
    // symmetric about R - 3.
    const int R = 60;
    Image src = filled(0, 0, 0);
    for (int c = 0; c < kSide; ++c) src[3 * (R * kSide + c)] = 160;
    Image dst = filled(0, 0, 0);
    blur128(src.data(), dst.data());
    const int want[] = {30, 0, 20, 60, 20, 0, 30};  // rows R, R-1, ..., R-6
    for (int c = 8; c < kSide - 8; ++c) {
        for (int k = 0; k < 7; ++k) EXPECT_EQ(red(dst, R - k, c), want[k]) << "row " << R - k << " column " << c;
        EXPECT_EQ(red(dst, R + 1, c), 0);
        EXPECT_EQ(red(dst, R - 7, c), 0);
    }
}

TEST(Blur128, PingPongPassesMoveDownBySixRows) {
    // Two passes A to B and B to A on one bright row R: a profile symmetric about R - 6 that
    // reaches from R - 12 to R.
    const int R = 70;
    Image a = filled(0, 0, 0);
    for (int c = 0; c < kSide; ++c) a[3 * (R * kSide + c)] = 240;
    Image b = filled(0, 0, 0);
    blur128(a.data(), b.data());
    blur128(b.data(), a.data());
    for (int c = 16; c < kSide - 16; ++c) {
        EXPECT_GT(red(a, R - 6, c), 0);
        for (int k = 1; k <= 7; ++k) EXPECT_EQ(red(a, R - 6 - k, c), red(a, R - 6 + k, c)) << k;
        EXPECT_GT(red(a, R, c), 0);
        EXPECT_EQ(red(a, R + 1, c), 0);
        EXPECT_EQ(red(a, R - 13, c), 0);
    }
}

TEST(Blur128, InPlacePassReadsWhatItWroteThreePixelsEarlier) {
    // A single bright pixel p. Pixel p + 3 reads p through its (-3, -3) tap: from the source it
    // sees 160 and gets 10; in place it sees what the pass wrote into p (160/16 = 10) and gets 0.
    // Pixel p - 382 reads p - 385, which the pass wrote with 2·160/16 = 20: 11 instead of 10.
    const int p = 50 * kSide + 40;
    Image src = filled(0, 0, 0);
    src[3 * p] = 160;
    Image separate = filled(0, 0, 0);
    blur128(src.data(), separate.data());
    Image inPlace = src;
    blur128(inPlace.data(), inPlace.data());

    EXPECT_EQ(separate[3 * p], 10);
    EXPECT_EQ(inPlace[3 * p], 10);
    EXPECT_EQ(separate[3 * (p + 3)], 10);
    EXPECT_EQ(inPlace[3 * (p + 3)], 0);
    EXPECT_EQ(separate[3 * (p - 382)], 10);
    EXPECT_EQ(inPlace[3 * (p - 382)], 11);
    // Nothing before the kernel first reaches p differs.
    for (int q = kFirstWritten; q < p - 771; ++q) ASSERT_EQ(inPlace[3 * q], 0) << q;
}

TEST(Blur128, WhiteImageEdges) {
    Image image = filled(255, 255, 255);
    blur128(image.data(), image.data());
    EXPECT_EQ(image[0], 255);                    // pixel 0 not written
    EXPECT_EQ(image[3 * 1], 239);                // 15·255/16
    EXPECT_EQ(image[3 * 2], 239);
    EXPECT_EQ(image[3 * 3], 255);                // reads pixel 0, never written
    EXPECT_EQ(image[3 * 4], 254);                // in place: reads pixel 1 (239)
    EXPECT_EQ(image[3 * (kLastWritten + 1)], 255);
}

}  // namespace
