// The exact path against libjpeg-turbo (integer transform, no fancy upsampling): byte for byte
// on every kind of file the decoder supports. The fast path against the exact one: the same
// geometry, differing by rounding only.

#include <gtest/gtest.h>

#include "assets/jpeg_fixtures.h"

namespace {

using jpegtest::EncodeOptions;

// One row of the table below: a picture size, a channel count and the encoder settings. Both
// parameterised tests build their file from it in memory, so a new row is run through both.
struct Case {
    const char* name;
    int width;
    int height;
    int channels;
    EncodeOptions options;
};

// googletest uses this to print a parameter; without it a failure would show the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

EncodeOptions sampling(int h, int v) {
    EncodeOptions o;
    o.lumaH = h;
    o.lumaV = v;
    return o;
}

// Takes the options by value, so the change lands on a copy and the result can sit directly in the
// table's initialiser. The plain function pointer accepts only lambdas without captures.
EncodeOptions with(EncodeOptions o, void (*change)(EncodeOptions&)) {
    change(o);
    return o;
}

// Sizes off the block grid make the decoder crop padded blocks: 17x9 at h2v2 has 16x16 units, so
// two are coded and the second holds one real column. restart_h2v2 is 5 units wide with an
// interval of 3, so restarts also fall inside a row.
const Case kCases[] = {
    {"grey", 61, 45, 1, {}},
    {"h1v1", 64, 48, 3, sampling(1, 1)},
    {"h2v1", 72, 40, 3, sampling(2, 1)},
    {"h1v2", 40, 72, 3, sampling(1, 2)},
    {"h2v2", 80, 64, 3, sampling(2, 2)},
    {"grey1x1", 1, 1, 1, {}},
    {"h2v2_1x1", 1, 1, 3, sampling(2, 2)},
    {"h2v2_17x9", 17, 9, 3, sampling(2, 2)},
    {"h1v2_8x3", 8, 3, 3, sampling(1, 2)},
    {"h2v1_17x9", 17, 9, 3, sampling(2, 1)},
    {"h1v1_17x9", 17, 9, 3, sampling(1, 1)},
    {"grey_17x9", 17, 9, 1, {}},
    {"restart_h2v2", 75, 53, 3, with(sampling(2, 2), [](EncodeOptions& o) { o.restartInterval = 3; })},
    {"restart_every_mcu", 33, 17, 3, with(sampling(1, 1), [](EncodeOptions& o) { o.restartInterval = 1; })},
    {"restart_grey", 70, 30, 1, with({}, [](EncodeOptions& o) { o.restartInterval = 5; })},
    {"optimised_h2v2", 90, 70, 3, with(sampling(2, 2), [](EncodeOptions& o) { o.optimize = true; })},
    {"optimised_grey", 50, 50, 1, with({}, [](EncodeOptions& o) { o.optimize = true; })},
    {"quality100_h1v1", 40, 40, 3, with(sampling(1, 1), [](EncodeOptions& o) { o.quality = 100; })},
    {"sixteen_bit_tables", 48, 40, 3, with(sampling(2, 2), [](EncodeOptions& o) { o.sixteenBitTables = true; })},
    {"progressive_h2v2", 83, 61, 3, with(sampling(2, 2), [](EncodeOptions& o) { o.progressive = true; })},
    {"progressive_h1v1", 40, 24, 3, with(sampling(1, 1), [](EncodeOptions& o) { o.progressive = true; })},
    {"progressive_h2v1", 45, 20, 3, with(sampling(2, 1), [](EncodeOptions& o) { o.progressive = true; })},
    {"progressive_h1v2", 20, 45, 3, with(sampling(1, 2), [](EncodeOptions& o) { o.progressive = true; })},
    {"progressive_grey", 57, 43, 1, with({}, [](EncodeOptions& o) { o.progressive = true; })},
    {"progressive_1x1", 1, 1, 3, with(sampling(2, 2), [](EncodeOptions& o) { o.progressive = true; })},
    {"progressive_restart", 70, 50, 3, with(sampling(2, 2), [](EncodeOptions& o) {
         o.progressive = true;
         // In a scan of a single component the interval counts single blocks, not interleaved
         // units.
         o.restartInterval = 2;
     })},
    {"progressive_optimised_q95", 64, 64, 3, with(sampling(2, 2), [](EncodeOptions& o) {
         o.progressive = true;
         o.optimize = true;
         o.quality = 95;
     })},
};

class JpegReference : public ::testing::TestWithParam<Case> {};

TEST_P(JpegReference, ExactPathMatchesLibjpegByteForByte) {
    const Case& c = GetParam();
    const auto file = jpegtest::encode(jpegtest::makePicture(c.width, c.height, c.channels), c.options);
    const jpegtest::Picture reference = jpegtest::decodeReference(file);
    const jpegtest::Decoded ours = jpegtest::decodeBytes(file, false);
    // Stops here if decoding did not begin, as the later checks would then only repeat that
    // failure.
    ASSERT_EQ(ours.beginResult, 0) << "error " << ours.errorCode;
    EXPECT_EQ(ours.lastResult, 1);
    EXPECT_EQ(ours.errorCode, 0);
    // Size and channels are fatal checks because the byte comparison below means something only
    // for equal layouts.
    ASSERT_EQ(ours.picture.width, reference.width);
    ASSERT_EQ(ours.picture.height, reference.height);
    ASSERT_EQ(ours.picture.channels, reference.channels);
    const jpegtest::Difference d = jpegtest::compare(ours.picture, reference);
    EXPECT_EQ(d.maxDifference, 0) << "PSNR " << d.psnr;
}

TEST_P(JpegReference, FastPathDiffersFromExactByRoundingOnly) {
    const Case& c = GetParam();
    const auto file = jpegtest::encode(jpegtest::makePicture(c.width, c.height, c.channels), c.options);
    const jpegtest::Decoded exact = jpegtest::decodeBytes(file, false);
    const jpegtest::Decoded fast = jpegtest::decodeBytes(file, true);
    ASSERT_EQ(fast.lastResult, 1);
    ASSERT_EQ(fast.picture.width, exact.picture.width);
    ASSERT_EQ(fast.picture.height, exact.picture.height);
    // Both paths must also report the same line lengths, not just end with the same size.
    ASSERT_EQ(fast.lineLengths, exact.lineLengths);
    const jpegtest::Difference d = jpegtest::compare(fast.picture, exact.picture);
    // The looser limit applies to the rows that set quality 95 or 100.
    EXPECT_LE(d.maxDifference, c.options.quality <= 90 ? 6 : 32);
    // Catches a small error spread over the picture: every sample off by 6 passes the limit of 6,
    // but gives only about 32.6 dB.
    EXPECT_GE(d.psnr, 40.0);
}

// The observed bound of the fast path over the quality range: a maximum difference of 5 up
// to quality 90 with about 45 dB PSNR. Near quality 100 the prescaled entries of the high
// frequencies get coarse (a step of 1 becomes 0.6 rounded to 1), so single samples may be off
// by 20 to 30 while the PSNR stays above 41 dB.
TEST(JpegFastPath, BoundOverTheQualityRange) {
    // 90 and 95 lie on either side of the switch between the two limits.
    for (int quality : {10, 50, 75, 90, 95, 100}) {
        EncodeOptions o;
        o.quality = quality;
        const auto file = jpegtest::encode(jpegtest::makePicture(128, 96, 3, static_cast<uint32_t>(quality)), o);
        const jpegtest::Difference d =
            jpegtest::compare(jpegtest::decodeBytes(file, true).picture, jpegtest::decodeBytes(file, false).picture);
        // Non-fatal, so one bad quality does not hide the results of the others.
        EXPECT_LE(d.maxDifference, quality <= 90 ? 6 : 32) << "quality " << quality;
        EXPECT_GE(d.psnr, 40.0) << "quality " << quality;
        std::printf("fast path, quality %d: max difference %d, PSNR %.1f dB\n", quality, d.maxDifference, d.psnr);
    }
}

// The name becomes the test's suffix, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, JpegReference, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
