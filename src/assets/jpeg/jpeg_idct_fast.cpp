/*
 * Rebuilds the 64 samples of one block in three steps: coefficients are multiplied by the
 * prescaled table, an eight-point butterfly runs down the columns and then along the rows, and the
 * result is divided by 32, centred on 128 and clamped. The scalar route does this in place on a
 * local array, the SSE2 route on eight registers with transposes between the passes. Both wrap to
 * 16 bits and truncate at the same points, so a change to the order of operations in one has to be
 * made in the other as well.
 */
#include <cstring>

#include "assets/jpeg/jpeg_idct.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Multipliers in units of 1/16384; a product is ((x << 2) * C) >> 16 on 16-bit lanes.
constexpr int16_t kSqrt2 = 23170;         // sqrt(2)
// With 14 fraction bits a signed 16-bit factor reaches just under 2, which these multipliers need;
// 15 bits would overflow for anything from 1 up.
constexpr int16_t k2Cos = 30273;          // 2 cos(pi/8)
constexpr int16_t kMinus2Sin = -12540;    // -2 sin(pi/8)
constexpr int16_t kZ10Factor = -30353;    // z10 factor of term a

// Keeps the low 16 bits as a signed value, as an SSE2 lane does: 40000 becomes -25536. Going
// through unsigned avoids signed overflow.
int16_t wrap(int32_t x) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(x))); }
// The shift rounds towards minus infinity: x = 100 with kSqrt2 gives 400 * 23170 >> 16 = 141. The
// multiplication by 4 wraps once x leaves -8192..8191, just as the lane shift in scaledSse does.
int16_t scaled(int16_t x, int16_t c) { return wrap((static_cast<int32_t>(wrap(x * 4)) * c) >> 16); }

// All eight inputs are read before the first write, so the transform can run in place; step is 8
// for a column and 1 for a row. If only v[0] is non-zero, all eight outputs equal it.
void pass(int16_t* v, int step) {
    const int16_t r0 = v[0], r1 = v[step], r2 = v[2 * step], r3 = v[3 * step];
    const int16_t r4 = v[4 * step], r5 = v[5 * step], r6 = v[6 * step], r7 = v[7 * step];
    const int16_t e10 = wrap(r0 + r4);
    const int16_t e11 = wrap(r0 - r4);
    const int16_t e13 = wrap(r2 + r6);
    const int16_t e12 = wrap(scaled(wrap(r2 - r6), kSqrt2) - e13);
    const int16_t e0 = wrap(e10 + e13);
    const int16_t e3 = wrap(e10 - e13);
    const int16_t e1 = wrap(e11 + e12);
    const int16_t e2 = wrap(e11 - e12);
    const int16_t z13 = wrap(r5 + r3);
    const int16_t z10 = wrap(r5 - r3);
    const int16_t z11 = wrap(r1 + r7);
    const int16_t z12 = wrap(r1 - r7);
    const int16_t o7 = wrap(z11 + z13);
    const int16_t p = scaled(wrap(z11 - z13), kSqrt2);
    const int16_t b = wrap(scaled(z10, kMinus2Sin) + scaled(z12, k2Cos));
    const int16_t a = wrap(scaled(z10, kZ10Factor) + scaled(z12, kMinus2Sin));
    const int16_t o6 = wrap(b - o7);
    const int16_t o5 = wrap(p - o6);
    const int16_t o4 = wrap(a + o5);
    v[0] = wrap(e0 + o7);
    v[7 * step] = wrap(e0 - o7);
    v[step] = wrap(e1 + o6);
    v[6 * step] = wrap(e1 - o6);
    v[2 * step] = wrap(e2 + o5);
    v[5 * step] = wrap(e2 - o5);
    v[4 * step] = wrap(e3 + o4);
    v[3 * step] = wrap(e3 - o4);
}

// Final step: arithmetic shift by 5, +128 with 16-bit saturation, saturation to 0..255.
uint8_t finalSample(int16_t x) {
    // The shift leaves -1024..1023 and rounds down, so x = 1000 gives 31 + 128 = 159 and x = -1
    // gives 127.
    int32_t v = (x >> 5) + 128;
    if (v > 32767) v = 32767;
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

void idctFastScalar(const int16_t* coefficients, const uint16_t* table, uint8_t* out) {
    int16_t block[64];
    // An int16_t times a uint16_t fits 32 bits; wrapping then keeps the low half, which is what
    // _mm_mullo_epi16 returns.
    for (int i = 0; i < 64; ++i) block[i] = wrap(coefficients[i] * table[i]);
    for (int column = 0; column < 8; ++column) pass(block + column, 8);
    for (int row = 0; row < 8; ++row) pass(block + row * 8, 1);
    for (int i = 0; i < 64; ++i) out[i] = finalSample(block[i]);
}

// Gives the same bytes as the full transform, because both passes copy a lone first coefficient
// unchanged to every position.
void idctFastDcOnly(int16_t dc, uint16_t quant, uint8_t* out) {
    std::memset(out, finalSample(wrap(dc * quant)), 64);
}

#if defined(__SSE2__)

namespace {

// _mm_mulhi_epi16 keeps the upper half of the signed 32-bit product, matching the >> 16 in
// scaled().
inline __m128i scaledSse(__m128i x, int16_t c) { return _mm_mulhi_epi16(_mm_slli_epi16(x, 2), _mm_set1_epi16(c)); }

// The butterfly on eight lanes at once: v[i] holds input i of eight transforms.
inline void passSse(__m128i* v) {
    const __m128i e10 = _mm_add_epi16(v[0], v[4]);
    const __m128i e11 = _mm_sub_epi16(v[0], v[4]);
    const __m128i e13 = _mm_add_epi16(v[2], v[6]);
    const __m128i e12 = _mm_sub_epi16(scaledSse(_mm_sub_epi16(v[2], v[6]), kSqrt2), e13);
    const __m128i e0 = _mm_add_epi16(e10, e13);
    const __m128i e3 = _mm_sub_epi16(e10, e13);
    const __m128i e1 = _mm_add_epi16(e11, e12);
    const __m128i e2 = _mm_sub_epi16(e11, e12);
    const __m128i z13 = _mm_add_epi16(v[5], v[3]);
    const __m128i z10 = _mm_sub_epi16(v[5], v[3]);
    const __m128i z11 = _mm_add_epi16(v[1], v[7]);
    const __m128i z12 = _mm_sub_epi16(v[1], v[7]);
    const __m128i o7 = _mm_add_epi16(z11, z13);
    const __m128i p = scaledSse(_mm_sub_epi16(z11, z13), kSqrt2);
    const __m128i b = _mm_add_epi16(scaledSse(z10, kMinus2Sin), scaledSse(z12, k2Cos));
    const __m128i a = _mm_add_epi16(scaledSse(z10, kZ10Factor), scaledSse(z12, kMinus2Sin));
    const __m128i o6 = _mm_sub_epi16(b, o7);
    const __m128i o5 = _mm_sub_epi16(p, o6);
    const __m128i o4 = _mm_add_epi16(a, o5);
    v[0] = _mm_add_epi16(e0, o7);
    v[7] = _mm_sub_epi16(e0, o7);
    v[1] = _mm_add_epi16(e1, o6);
    v[6] = _mm_sub_epi16(e1, o6);
    v[2] = _mm_add_epi16(e2, o5);
    v[5] = _mm_sub_epi16(e2, o5);
    v[4] = _mm_add_epi16(e3, o4);
    v[3] = _mm_sub_epi16(e3, o4);
}

// Interleaving 16-, 32- and then 64-bit units gathers lane j of all eight registers into register
// j. Applying it twice restores the original layout.
inline void transpose8x8(__m128i* v) {
    const __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]);
    const __m128i a1 = _mm_unpackhi_epi16(v[0], v[1]);
    const __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]);
    const __m128i a3 = _mm_unpackhi_epi16(v[2], v[3]);
    const __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]);
    const __m128i a5 = _mm_unpackhi_epi16(v[4], v[5]);
    const __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]);
    const __m128i a7 = _mm_unpackhi_epi16(v[6], v[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2);
    const __m128i b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3);
    const __m128i b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6);
    const __m128i b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7);
    const __m128i b7 = _mm_unpackhi_epi32(a5, a7);
    v[0] = _mm_unpacklo_epi64(b0, b4);
    v[1] = _mm_unpackhi_epi64(b0, b4);
    v[2] = _mm_unpacklo_epi64(b1, b5);
    v[3] = _mm_unpackhi_epi64(b1, b5);
    v[4] = _mm_unpacklo_epi64(b2, b6);
    v[5] = _mm_unpackhi_epi64(b2, b6);
    v[6] = _mm_unpacklo_epi64(b3, b7);
    v[7] = _mm_unpackhi_epi64(b3, b7);
}

}  // namespace

void idctFastSse2(const int16_t* coefficients, const uint16_t* table, uint8_t* out) {
    __m128i v[8];
    for (int i = 0; i < 8; ++i) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * i));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 8 * i));
        // The low half of a product is the same for signed and unsigned factors, so table entries
        // above 32767 need no special handling.
        v[i] = _mm_mullo_epi16(c, q);
    }
    passSse(v);  // down the columns: lane j of v[i] is row i, column j
    transpose8x8(v);
    passSse(v);  // along the rows
    // Turns the lanes back so that v[i] is picture row i again, ready to be stored.
    transpose8x8(v);
    const __m128i centre = _mm_set1_epi16(128);
    for (int i = 0; i < 8; i += 2) {
        const __m128i r0 = _mm_adds_epi16(_mm_srai_epi16(v[i], 5), centre);
        const __m128i r1 = _mm_adds_epi16(_mm_srai_epi16(v[i + 1], 5), centre);
        // Two rows are packed per store, the first in the low eight bytes; unsigned saturation
        // does the clamping to 0..255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * i), _mm_packus_epi16(r0, r1));
    }
}

#endif
