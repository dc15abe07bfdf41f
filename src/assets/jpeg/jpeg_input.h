#pragma once
// Input buffering of the decoder: 4096-byte refills from the stream, room in front for bytes
// pushed back, and end-of-image markers behind the data. Once the stream has ended, bytes are
// synthesised: 0xFF and 0xD9 alternately, forever, so every reader eventually meets EOI.

#include <cstdint>

#include "assets/jpeg/jpeg_stream.h"

struct JpegInput {
    static constexpr int kBlockSize = 4096;
    static constexpr int kSpare = 128;

    JpegStream* stream = nullptr;
    uint8_t buffer[kSpare + kBlockSize + kSpare];
    uint8_t* position = buffer + kSpare;
    int remaining = 0;
    bool endOfData = false;
    bool synthesisedFf = false;  // the last synthesised byte was 0xFF, so 0xD9 comes next
    bool ranPastEnd = false;     // a byte was synthesised: the data ended before the reader did
    int64_t totalRead = 0;

    uint8_t* data() { return buffer + kSpare; }

    // Refills from the start of the buffer; a read error aborts with kJpegStreamError.
    void refill();

    uint8_t nextByte() {
        if (remaining == 0) return nextByteAfterRefill();
        --remaining;
        return *position++;
    }
    uint8_t nextByteAfterRefill();

    // Header fields: two bytes, high byte first.
    int nextWord() {
        const int high = nextByte();
        return (high << 8) | nextByte();
    }

    // Gives back a byte just taken, so the next nextByte() returns it again.
    void pushBack(uint8_t byte) {
        *--position = byte;
        ++remaining;
    }

    // Entropy-coded data: FF 00 is the data byte FF; FF followed by anything else starts a
    // marker, which stays in the input (both bytes go back) while the reader gets 0xFF, i.e.
    // 1-bits, for as long as it keeps reading.
    uint8_t nextEntropyByte() {
        const uint8_t byte = nextByte();
        if (byte != 0xFF) return byte;
        const uint8_t next = nextByte();
        if (next == 0) return 0xFF;
        pushBack(next);
        pushBack(0xFF);
        return 0xFF;
    }
};
