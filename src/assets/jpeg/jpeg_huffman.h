#pragma once
// Huffman tables as a DHT segment defines them, and the decode tables built from them by the
// canonical code assignment: an 8-bit look-ahead that resolves codes of up to 8 bits at once,
// and a binary tree, walked bit by bit, for the longer ones.

#include <cstdint>

struct HuffmanTable {
    uint8_t counts[17] = {};  // counts[l]: number of codes of length l (counts[0] is always 0)
    uint8_t symbols[256] = {};
    bool present = false;
};

struct HuffmanDecodeTable {
    // Look-ahead entry for the next 8 bits: a leaf holds symbol | length << 8; a negative
    // entry -n names tree node n; kInvalid marks a prefix that starts no code (negative, so
    // the common leaf case needs one test only).
    static constexpr int32_t kInvalid = -(1 << 30);
    // Tree child entries: a symbol (0..255), -n for node n, or kMissing where no code leads.
    static constexpr int16_t kMissing = -32768;
    // Every code longer than 8 bits adds at most 8 nodes below its look-ahead entry.
    static constexpr int kMaxNodes = 1 + 256 * 8;

    int32_t lookahead[256];
    int16_t tree[2 * kMaxNodes];
    // For AC tables, indexed by the next kFastAcBits bits: every code of up to that length
    // resolved at once, with its value when the value bits fit too. An entry holds
    // value << 16 | size still to read << 12 | run << 8 | bits used; 0 (no bits used) sends
    // the decoder to the look-ahead and the tree. Value 0 with nothing to read is the
    // symbol with size 0: sixteen zeros (run 15) or the end of the block.
    static constexpr int kFastAcBits = 10;
    int32_t fastAc[1 << kFastAcBits];
};

// Builds the decode table of one table. Codes that do not fit their length (a table that
// claims more codes than the code space holds) are left out, so they can never be decoded.
void buildHuffmanDecodeTable(const HuffmanTable& table, HuffmanDecodeTable& decode);
