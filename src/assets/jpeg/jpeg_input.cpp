#include "assets/jpeg/jpeg_input.h"

#include "assets/jpeg/jpeg_bits.h"

#include "assets/jpeg/jpeg_abort.h"
#include "assets/jpeg/jpeg_error.h"

void JpegInput::refill() {
    position = data();
    remaining = 0;
    while (!endOfData && remaining < kBlockSize) {
        if (!stream) {
            endOfData = true;
            break;
        }
        const int room = kBlockSize - remaining;
        const int count = stream->read(data() + remaining, room, endOfData);
        if (count < 0 || count > room) jpegFail(kJpegStreamError);
        // A source that delivers nothing without reporting its end cannot make progress:
        // treat it as ended rather than asking forever.
        if (count == 0) endOfData = true;
        remaining += count;
        totalRead += count;
    }
    // A reader that runs past the data meets end-of-image markers.
    uint8_t* behind = data() + remaining;
    for (int i = 0; i < kSpare; i += 2) {
        behind[i] = 0xFF;
        behind[i + 1] = 0xD9;
    }
}

uint8_t JpegInput::nextByteAfterRefill() {
    refill();
    if (remaining == 0) {
        ranPastEnd = true;
        synthesisedFf = !synthesisedFf;
        return synthesisedFf ? 0xFF : 0xD9;
    }
    --remaining;
    return *position++;
}

uint32_t takeEntropyBytes2(JpegInput& input) {
    const uint32_t high = input.nextEntropyByte();
    return high << 8 | input.nextEntropyByte();
}

uint64_t takeEntropyBytes6(JpegInput& input) {
    uint64_t bytes = 0;
    for (int i = 0; i < 6; ++i) bytes = (bytes << 8) | input.nextEntropyByte();
    return bytes;
}
