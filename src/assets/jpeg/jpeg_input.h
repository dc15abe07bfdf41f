#pragma once
// Input buffering of the decoder: 4096-byte refills from the stream, room in front for bytes
// pushed back, and end-of-image markers behind the data. Once the stream has ended, bytes are
// synthesised: 0xFF and 0xD9 alternately, forever, so every reader eventually meets EOI.

#include <cstdint>

#include "assets/jpeg/jpeg_stream.h"

// Signs of damaged data met while decoding: what a JPEG file cannot hold. None of them stops
// the decoder (it decodes on as it would anyway); the caller may report them.
struct JpegDataFaults {
    bool badHuffmanCode = false;       // bits that start no code of their table
    bool dataEndedInsideScan = false;  // a scan needed bits past a marker inside its data
    int extraneousBytes = 0;           // data bytes where a marker should have come next
    uint8_t extraneousBefore = 0;      // the marker that followed the first such bytes

    bool any() const { return badHuffmanCode || dataEndedInsideScan || extraneousBytes > 0; }
};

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
    // 1-bit bytes handed to the entropy reader since a marker stopped the data of the current
    // scan or restart interval; more of them consumed than read ahead means the data ended early.
    int fillBytesAfterMarker = 0;
    JpegDataFaults faults;

    uint8_t* data() { return buffer + kSpare; }

    // Refills from the start of the buffer; a read error aborts with kJpegStreamError.
    void refill();

    uint8_t nextByte() {
        if (remaining == 0) return nextByteAfterRefill();
        --remaining;
        return *position++;
    }
    uint8_t nextByteAfterRefill();

    // Where a scan or restart interval ends with `heldBits` read ahead but not used: notes
    // whether it used any of the 1-bits given in place of data behind a marker.
    void endCodedSegment(int heldBits) {
        if (fillBytesAfterMarker * 8 > heldBits) faults.dataEndedInsideScan = true;
        fillBytesAfterMarker = 0;
    }
    // Data bytes passed over on the way to a marker that should have come next.
    void noteExtraneousBytes(int count, uint8_t marker) {
        if (count == 0) return;
        if (faults.extraneousBytes == 0) faults.extraneousBefore = marker;
        faults.extraneousBytes += count;
    }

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
        ++fillBytesAfterMarker;
        return 0xFF;
    }
};
