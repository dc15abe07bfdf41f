// The block transforms on their own: the SSE2 and scalar fast transforms agree byte for byte,
// the DC-only shortcuts equal the full transforms, and the tables follow their formulas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "assets/jpeg/jpeg_idct.h"
#include "assets/jpeg/jpeg_tables.h"

namespace {

TEST(JpegIdct, AanScaleTableFollowsItsFormula) {
    auto s = [](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16); };
    for (int u = 0; u < 8; ++u) {
        for (int v = 0; v < 8; ++v) EXPECT_EQ(kAanScale[8 * u + v], std::lround(16384 * s(u) * s(v))) << u << "," << v;
    }
    EXPECT_EQ(prescaleQuant(16, 0), 64);  // 16 * 16384 / 4096
    EXPECT_EQ(prescaleQuant(65535, 9), static_cast<uint16_t>((65535u * 31521u + 2048u) >> 12));
}

#if defined(__SSE2__)
TEST(JpegIdct, Sse2AndScalarFastTransformsAgree) {
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        alignas(16) int16_t block[64];
        alignas(16) uint16_t table[64];
        const int kind = round % 4;
        for (int i = 0; i < 64; ++i) {
            switch (kind) {
                case 0:  // photo-like: small coefficients, ordinary tables
                    block[i] = static_cast<int16_t>(static_cast<int>(random() % 61) - 30);
                    table[i] = prescaleQuant(1 + random() % 60, i);
                    break;
                case 1:  // sparse
                    block[i] = random() % 6 == 0 ? static_cast<int16_t>(static_cast<int>(random() % 2001) - 1000) : 0;
                    table[i] = prescaleQuant(1 + random() % 255, i);
                    break;
                default:  // anything at all, wrapping everywhere
                    block[i] = static_cast<int16_t>(random());
                    table[i] = static_cast<uint16_t>(random());
                    break;
            }
        }
        uint8_t scalar[64], sse2[64];
        idctFastScalar(block, table, scalar);
        idctFastSse2(block, table, sse2);
        ASSERT_EQ(std::memcmp(scalar, sse2, 64), 0) << "round " << round;
    }
}
#endif

TEST(JpegIdct, DcOnlyShortcutsEqualTheFullTransforms) {
    std::mt19937 random(11);
    for (int round = 0; round < 4000; ++round) {
        int16_t block[64] = {};
        int16_t scratch[64];
        block[0] = static_cast<int16_t>(round < 2000 ? round * 33 - 33000 : static_cast<int>(random()));
        const uint16_t q = static_cast<uint16_t>(round % 3 == 0 ? 1 + random() % 255 : random());
        uint16_t table[64];
        for (uint16_t& t : table) t = static_cast<uint16_t>(random());
        table[0] = q;
        uint8_t full[64], shortcut[64];
        idctFast(block, table, full);
        idctFastDcOnly(block[0], q, shortcut);
        ASSERT_EQ(std::memcmp(full, shortcut, 64), 0) << block[0] << " * " << q;
        idctExact(block, scratch, full);
        idctExactDcOnly(block[0], shortcut);
        ASSERT_EQ(std::memcmp(full, shortcut, 64), 0) << block[0];
    }
}

TEST(JpegIdct, DcOnlyRounding) {
    // v = 4: the exact path rounds (4v + 16) >> 5, the fast path floors 4v >> 5.
    uint8_t out[64];
    idctExactDcOnly(4, out);
    EXPECT_EQ(out[0], 129);
    idctFastDcOnly(4, prescaleQuant(1, 0), out);
    EXPECT_EQ(out[0], 128);
    idctExactDcOnly(-4112 / 4 - 1, out);
    EXPECT_EQ(out[63], 0);
    idctExactDcOnly(4080 / 4, out);
    EXPECT_EQ(out[63], 255);
}

TEST(JpegIdct, FastTransformOfOneCosine) {
    // A single coefficient gives one cosine pattern; the fast path keeps its shape within
    // rounding of the exact path (with an ordinary quantisation step: tiny steps lose
    // precision in the prescaled high-frequency entries).
    for (int position : {1, 8, 9, 18, 36, 63}) {
        int16_t quantised[64] = {}, dequantised[64] = {}, scratch[64];
        uint16_t table[64];
        for (int i = 0; i < 64; ++i) table[i] = prescaleQuant(16, i);
        quantised[position] = 5;
        dequantised[position] = 80;
        uint8_t fast[64], exact[64];
        idctFast(quantised, table, fast);
        idctExact(dequantised, scratch, exact);
        for (int i = 0; i < 64; ++i) EXPECT_NEAR(fast[i], exact[i], 2) << position << " @ " << i;
    }
}

}  // namespace
