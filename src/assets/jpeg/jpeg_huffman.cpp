/*
 * Expands a table's code counts and symbols into lookup structures for decoding. Codes are
 * numbered canonically: counting up within a length, then doubling for the next. Those of up to 8
 * bits fill the lookahead table directly, longer ones hang from it as small binary trees, and a
 * second pass builds the fast AC table from the same numbering.
 */
#include "assets/jpeg/jpeg_huffman.h"

namespace {

void insertLongCode(HuffmanDecodeTable& decode, int& nodeCount, uint32_t code, int length, uint8_t symbol) {
    const uint32_t prefix = code >> (length - 8);
    int node;
    // Canonical numbering keeps a shorter code from being the start of a longer one, so this slot
    // is either unset or already holds a node, not a leaf.
    if (decode.lookahead[prefix] == HuffmanDecodeTable::kInvalid) {
        node = nodeCount++;
        decode.lookahead[prefix] = -node;
    } else {
        node = -decode.lookahead[prefix];
    }
    // Walks the bits after the first 8 except the last, which selects the leaf. An 11-bit code
    // takes two steps here; a 9-bit code takes none.
    for (int bit = length - 9; bit > 0; --bit) {
        int16_t& child = decode.tree[2 * node + ((code >> bit) & 1)];
        if (child == HuffmanDecodeTable::kMissing) {
            child = static_cast<int16_t>(-nodeCount);
            node = nodeCount++;
        } else {
            node = -child;
        }
    }
    decode.tree[2 * node + (code & 1)] = symbol;
}

// The fast AC table from the same canonical codes.
void buildFastAc(const HuffmanTable& table, HuffmanDecodeTable& decode) {
    constexpr int kBits = HuffmanDecodeTable::kFastAcBits;
    // Zero means no code of up to kBits bits starts this way; a filled entry is non-zero because
    // its low byte holds a length of at least 1.
    for (int32_t& entry : decode.fastAc) entry = 0;
    uint32_t code = 0;
    int next = 0;
    for (int length = 1; length <= kBits; ++length) {
        for (int i = 0; i < table.counts[length]; ++i, ++code) {
            const uint8_t symbol = table.symbols[next++];
            if (code >= (1u << length)) continue;
            const int run = symbol >> 4;
            const int size = symbol & 15;
            const uint32_t first = code << (kBits - length);
            for (uint32_t j = 0; j < (1u << (kBits - length)); ++j) {
                int32_t entry = run << 8 | length;
                // When code and value bits both fit, the entry holds the finished value from bit
                // 16 up and their total length in the low byte. Otherwise bits 12 to 15 keep the
                // size, telling the reader the value is still to be read.
                if (size != 0 && length + size <= kBits) {
                    const int raw = static_cast<int>(j >> (kBits - length - size)) & ((1 << size) - 1);
                    // With size 3, raw 5 stays 5, while raw 2 is below 4 and becomes 2 - 8 + 1 =
                    // -5.
                    const int value = raw < (1 << (size - 1)) ? raw - (1 << size) + 1 : raw;
                    entry = static_cast<int32_t>(static_cast<uint32_t>(value) << 16) | run << 8 | (length + size);
                } else if (size != 0) {
                    entry |= size << 12;
                }
                decode.fastAc[first + j] = entry;
            }
        }
        code <<= 1;
    }
}

}  // namespace

void buildHuffmanDecodeTable(const HuffmanTable& table, HuffmanDecodeTable& decode) {
    for (int32_t& entry : decode.lookahead) entry = HuffmanDecodeTable::kInvalid;
    for (int16_t& child : decode.tree) child = HuffmanDecodeTable::kMissing;
    int nodeCount = 1;  // node 0 stays unused so that -n is negative for every node
    uint32_t code = 0;
    int next = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table.counts[length]; ++i, ++code) {
            const uint8_t symbol = table.symbols[next++];
            // Counts can claim more codes than a length has room for: a third 1-bit code would be
            // 2. Skipping it keeps the writes inside the tables, while its symbol is still
            // consumed.
            if (code >= (1u << length)) continue;
            if (length <= 8) {
                // The 3-bit code 101 fills entries 160 to 191, so whatever bits follow it, the
                // peeked byte finds the same leaf.
                const uint32_t first = code << (8 - length);
                const int32_t leaf = symbol | (length << 8);
                for (uint32_t j = 0; j < (1u << (8 - length)); ++j) decode.lookahead[first + j] = leaf;
            } else {
                insertLongCode(decode, nodeCount, code, length, symbol);
            }
        }
        code <<= 1;
    }
    buildFastAc(table, decode);
}
