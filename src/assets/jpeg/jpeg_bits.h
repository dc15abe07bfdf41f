#pragma once
// The two entropy bit readers and Huffman symbol decoding. Both readers take bytes through
// JpegInput::nextEntropyByte() in the same order, so they see the same bits; they differ only
// in how many they hold. A reader is a local copy of the decoder's bit state for the length
// of a decoding loop (load, then store back), so the state lives in registers.

#include <cstdint>
#include <cstring>

#include "assets/jpeg/jpeg_huffman.h"
#include "assets/jpeg/jpeg_input.h"

// Byte-by-byte refills with the marker rule, out of line: they are the rare case, and
// returning the bytes by value keeps the readers' state in registers.
uint32_t takeEntropyBytes2(JpegInput& input);
uint64_t takeEntropyBytes6(JpegInput& input);

// 32-bit buffer, refilled two bytes at a time.
struct NarrowBitReader {
    static constexpr int kPrimeBytes = 2;

    JpegInput& input;
    uint32_t bits;
    int count;

    // Guarantees at least 16 valid bits.
    void fill() {
        if (count < 16) {
            const uint8_t* p = input.position;
            if (input.remaining >= 2 && p[0] != 0xFF && p[1] != 0xFF) {
                bits = (bits << 16) | static_cast<uint32_t>(p[0]) << 8 | p[1];
                input.position += 2;
                input.remaining -= 2;
            } else {
                bits = (bits << 16) | takeEntropyBytes2(input);
            }
            count += 16;
        }
    }
    int peek8() const { return static_cast<int>((bits >> (count - 8)) & 0xFF); }
    int peek(int n) const { return static_cast<int>((bits >> (count - n)) & ((1u << n) - 1)); }
    void skip(int n) { count -= n; }
    // n in 0..16, with at least n bits held.
    int take(int n) {
        count -= n;
        return static_cast<int>((bits >> count) & ((1u << n) - 1));
    }
};

// 64-bit buffer, refilled 48 bits at a time: six bytes in one load when none of them can start
// a marker, else byte by byte with the marker rule.
struct WideBitReader {
    static constexpr int kPrimeBytes = 6;

    JpegInput& input;
    uint64_t bits;
    int count;

    // Guarantees at least 16 valid bits.
    void fill() {
        if (count < 16) refill48();
    }
    void refill48() {
        if (input.remaining >= 12) {
            uint64_t word;
            std::memcpy(&word, input.position, 8);
            // A byte of the first six equals 0xFF exactly when the same byte of ~word is 0;
            // the two bytes beyond the six are forced non-zero.
            const uint64_t inverted = ~word | 0xFFFF000000000000ull;
            const uint64_t zeroBytes = (inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull;
            if (zeroBytes == 0) {
                bits = (bits << 48) | (__builtin_bswap64(word) >> 16);
                count += 48;
                input.position += 6;
                input.remaining -= 6;
                return;
            }
        }
        bits = (bits << 48) | takeEntropyBytes6(input);
        count += 48;
    }
    int peek8() const { return static_cast<int>((bits >> (count - 8)) & 0xFF); }
    int peek(int n) const { return static_cast<int>((bits >> (count - n)) & ((1u << n) - 1)); }
    void skip(int n) { count -= n; }
    int take(int n) {
        count -= n;
        return static_cast<int>((bits >> count) & ((1u << n) - 1));
    }
};

// The next Huffman symbol; an undecodable code gives symbol 0 (the safe DC difference 0 or
// end of block) after consuming the bits that led nowhere, and is noted as damaged data.
template <class Reader>
inline int decodeHuffmanSymbol(Reader& reader, const HuffmanDecodeTable& table) {
    reader.fill();
    const int32_t entry = table.lookahead[reader.peek8()];
    if (entry >= 0) {
        reader.skip((entry >> 8) & 15);
        return entry & 0xFF;
    }
    reader.skip(8);
    if (entry == HuffmanDecodeTable::kInvalid) {
        reader.input.faults.badHuffmanCode = true;
        return 0;
    }
    int node = -entry;
    for (;;) {
        const int16_t child = table.tree[2 * node + reader.take(1)];
        if (child >= 0) return child;
        if (child == HuffmanDecodeTable::kMissing) {
            reader.input.faults.badHuffmanCode = true;
            return 0;
        }
        node = -child;
    }
}

// T.81 F.2.2.1 EXTEND: the s-bit value v (s in 1..16) as a signed difference; branch-free,
// since the sign of a coefficient cannot be predicted.
inline int extendSigned(int v, int s) { return v + (((v - (1 << (s - 1))) >> 31) & (1 - (1 << s))); }

// The next s bits (s in 1..16) as a signed value.
template <class Reader>
inline int receiveExtend(Reader& reader, int s) {
    if (reader.count < s) reader.fill();
    return extendSigned(reader.take(s), s);
}
