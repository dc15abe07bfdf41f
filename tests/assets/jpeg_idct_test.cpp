// The block transforms on their own: the SSE2 and scalar fast transforms agree byte for byte,
// the DC-only shortcuts equal the full transforms, and the tables follow their formulas.

#include <gtest/gtest.h>

#include <algorithm>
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

// The fast transform written out plainly from its definition: products ((x << 2) * C) >> 16
// on 16-bit values, wrapping sums, the butterfly down the columns, then along the rows, the
// final shift by 5 with +128 saturated to 16 bits and then to a byte.
namespace aan {

int16_t w16(int64_t x) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(x))); }
int16_t mul(int16_t x, int c) { return w16((static_cast<int64_t>(w16(static_cast<int64_t>(x) * 4)) * c) >> 16); }

void butterfly(const int16_t r[8], int16_t out[8]) {
    const int16_t e10 = w16(r[0] + r[4]), e11 = w16(r[0] - r[4]), e13 = w16(r[2] + r[6]);
    const int16_t e12 = w16(mul(w16(r[2] - r[6]), 23170) - e13);
    const int16_t e0 = w16(e10 + e13), e3 = w16(e10 - e13), e1 = w16(e11 + e12), e2 = w16(e11 - e12);
    const int16_t z13 = w16(r[5] + r[3]), z10 = w16(r[5] - r[3]), z11 = w16(r[1] + r[7]), z12 = w16(r[1] - r[7]);
    const int16_t o7 = w16(z11 + z13);
    const int16_t p = mul(w16(z11 - z13), 23170);
    const int16_t b = w16(mul(z10, -12540) + mul(z12, 30273));
    const int16_t a = w16(mul(z10, -30353) + mul(z12, -12540));
    const int16_t o6 = w16(b - o7), o5 = w16(p - o6), o4 = w16(a + o5);
    out[0] = w16(e0 + o7);
    out[7] = w16(e0 - o7);
    out[1] = w16(e1 + o6);
    out[6] = w16(e1 - o6);
    out[2] = w16(e2 + o5);
    out[5] = w16(e2 - o5);
    out[4] = w16(e3 + o4);
    out[3] = w16(e3 - o4);
}

void transform(const int16_t* coefficients, const uint16_t* table, uint8_t* out) {
    int16_t m[8][8];  // m[row][column]
    for (int i = 0; i < 64; ++i) m[i / 8][i % 8] = w16(static_cast<int64_t>(coefficients[i]) * table[i]);
    for (int column = 0; column < 8; ++column) {
        int16_t in[8], res[8];
        for (int row = 0; row < 8; ++row) in[row] = m[row][column];
        butterfly(in, res);
        for (int row = 0; row < 8; ++row) m[row][column] = res[row];
    }
    for (int row = 0; row < 8; ++row) {
        int16_t res[8];
        butterfly(m[row], res);
        for (int column = 0; column < 8; ++column) {
            const int shifted = res[column] >> 5;  // arithmetic: rounds toward minus infinity
            const int saturated = std::min(shifted + 128, 32767);
            out[row * 8 + column] = static_cast<uint8_t>(std::clamp(saturated, 0, 255));
        }
    }
}

}  // namespace aan

TEST(JpegIdct, FastTransformsEqualTheirPlainDefinition) {
    std::mt19937 random(23);
    for (int round = 0; round < 30000; ++round) {
        int16_t block[64];
        uint16_t table[64];
        for (int i = 0; i < 64; ++i) {
            switch (round % 3) {
                case 0:  // ordinary pictures
                    block[i] = static_cast<int16_t>(static_cast<int>(random() % 101) - 50);
                    table[i] = prescaleQuant(1 + random() % 80, i);
                    break;
                case 1:  // large values near the 16-bit limits
                    block[i] = static_cast<int16_t>(static_cast<int>(random() % 4001) - 2000);
                    table[i] = prescaleQuant(1 + random() % 255, i);
                    break;
                default:  // anything, wrapping everywhere
                    block[i] = static_cast<int16_t>(random());
                    table[i] = static_cast<uint16_t>(random());
                    break;
            }
        }
        uint8_t expected[64], scalar[64], chosen[64];
        aan::transform(block, table, expected);
        idctFastScalar(block, table, scalar);
        idctFast(block, table, chosen);
        ASSERT_EQ(std::memcmp(expected, scalar, 64), 0) << "scalar, round " << round;
        ASSERT_EQ(std::memcmp(expected, chosen, 64), 0) << "in use, round " << round;
    }
}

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
