#pragma once
// The two block reconstructions of the decoder. Both turn one 8x8 block of coefficients
// (natural order) into 64 samples, row by row.

#include <cstdint>

// Exact path: Loeffler-Ligtenberg-Moschytz integer transform (13-bit constants, 2 extra bits
// between the passes, 16-bit intermediates) of dequantised coefficients.
void idctExact(const int16_t* coefficients, int16_t* scratch, uint8_t* out);
// The same for a block whose AC coefficients are all zero.
void idctExactDcOnly(int16_t dc, uint8_t* out);

// Fast path: Arai-Agui-Nakajima transform in wrapping 16-bit arithmetic of quantised
// coefficients; table holds the prescaled quantisation entries in natural order. The SSE2 and
// the scalar versions compute the same bytes.
void idctFastScalar(const int16_t* coefficients, const uint16_t* table, uint8_t* out);
#if defined(__SSE2__)
void idctFastSse2(const int16_t* coefficients, const uint16_t* table, uint8_t* out);
#endif
inline void idctFast(const int16_t* coefficients, const uint16_t* table, uint8_t* out) {
#if defined(__SSE2__)
    idctFastSse2(coefficients, table, out);
#else
    idctFastScalar(coefficients, table, out);
#endif
}
// The same for a block whose AC coefficients are all zero.
void idctFastDcOnly(int16_t dc, uint16_t quant, uint8_t* out);
