#include <cstring>

#include "assets/jpeg/jpeg_idct.h"

namespace {

// Constants of the factorisation in 13-bit fixed point.
constexpr int64_t k0_298631336 = 2446;
constexpr int64_t k0_390180644 = 3196;
constexpr int64_t k0_541196100 = 4433;
constexpr int64_t k0_765366865 = 6270;
constexpr int64_t k0_899976223 = 7373;
constexpr int64_t k1_175875602 = 9633;
constexpr int64_t k1_501321110 = 12299;
constexpr int64_t k1_847759065 = 15137;
constexpr int64_t k1_961570560 = 16069;
constexpr int64_t k2_053119869 = 16819;
constexpr int64_t k2_562915447 = 20995;
constexpr int64_t k3_072711026 = 25172;
constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;

uint8_t clampSample(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One 8-point transform: in[i * step] for i = 0..7, the eight sums before descaling in out.
// Sums are 64-bit: hostile coefficients can push them past 32 bits.
void transform8(const int16_t* in, int step, int64_t* out) {
    // Even part.
    int64_t z2 = in[2 * step];
    int64_t z3 = in[6 * step];
    int64_t z1 = (z2 + z3) * k0_541196100;
    const int64_t tmp2e = z1 - z3 * k1_847759065;
    const int64_t tmp3e = z1 + z2 * k0_765366865;
    z2 = in[0];
    z3 = in[4 * step];
    const int64_t tmp0e = (z2 + z3) * (1 << kConstBits);
    const int64_t tmp1e = (z2 - z3) * (1 << kConstBits);
    const int64_t tmp10 = tmp0e + tmp3e;
    const int64_t tmp13 = tmp0e - tmp3e;
    const int64_t tmp11 = tmp1e + tmp2e;
    const int64_t tmp12 = tmp1e - tmp2e;

    // Odd part.
    int64_t tmp0 = in[7 * step];
    int64_t tmp1 = in[5 * step];
    int64_t tmp2 = in[3 * step];
    int64_t tmp3 = in[1 * step];
    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    int64_t z4 = tmp1 + tmp3;
    const int64_t z5 = (z3 + z4) * k1_175875602;
    tmp0 *= k0_298631336;
    tmp1 *= k2_053119869;
    tmp2 *= k3_072711026;
    tmp3 *= k1_501321110;
    z1 *= -k0_899976223;
    z2 *= -k2_562915447;
    z3 = z3 * -k1_961570560 + z5;
    z4 = z4 * -k0_390180644 + z5;
    tmp0 += z1 + z3;
    tmp1 += z2 + z4;
    tmp2 += z2 + z3;
    tmp3 += z1 + z4;

    out[0] = tmp10 + tmp3;
    out[7] = tmp10 - tmp3;
    out[1] = tmp11 + tmp2;
    out[6] = tmp11 - tmp2;
    out[2] = tmp12 + tmp1;
    out[5] = tmp12 - tmp1;
    out[3] = tmp13 + tmp0;
    out[4] = tmp13 - tmp0;
}

bool acZero(const int16_t* in, int step) {
    for (int i = 1; i < 8; ++i) {
        if (in[i * step] != 0) return false;
    }
    return true;
}

}  // namespace

void idctExact(const int16_t* coefficients, int16_t* scratch, uint8_t* out) {
    // Columns first, then rows: this is the order of libjpeg-turbo's integer transform, and
    // the two orders round the intermediate 16-bit values differently, so any other order
    // would miss its output by one in some samples. libjpeg-turbo is the oracle this path is
    // tested against byte for byte, so its order is kept.
    // First pass down the columns into the scratch block, kept to 16 bits.
    int64_t sums[8];
    for (int column = 0; column < 8; ++column) {
        const int16_t* in = coefficients + column;
        int16_t* ws = scratch + column;
        if (acZero(in, 8)) {
            const int16_t dc = static_cast<int16_t>(in[0] * (1 << kPass1Bits));
            for (int i = 0; i < 8; ++i) ws[i * 8] = dc;
            continue;
        }
        transform8(in, 8, sums);
        for (int i = 0; i < 8; ++i) {
            ws[i * 8] = static_cast<int16_t>((sums[i] + (1 << (kConstBits - kPass1Bits - 1))) >> (kConstBits - kPass1Bits));
        }
    }
    // Second pass along the rows, descaled by the pass-1 bits and the 8 of the 2-D transform.
    constexpr int kShift = kConstBits + kPass1Bits + 3;
    for (int row = 0; row < 8; ++row) {
        const int16_t* ws = scratch + row * 8;
        uint8_t* o = out + row * 8;
        if (acZero(ws, 1)) {
            std::memset(o, clampSample(((ws[0] + 16) >> 5) + 128), 8);
            continue;
        }
        transform8(ws, 1, sums);
        for (int i = 0; i < 8; ++i) o[i] = clampSample(((sums[i] + (1 << (kShift - 1))) >> kShift) + 128);
    }
}

void idctExactDcOnly(int16_t dc, uint8_t* out) {
    const int16_t w = static_cast<int16_t>(dc * (1 << kPass1Bits));
    std::memset(out, clampSample(((w + 16) >> 5) + 128), 64);
}
