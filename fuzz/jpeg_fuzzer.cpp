// libFuzzer entry for the JPEG decoder. Each input is decoded three ways — fast path with the
// 48-bit reader, fast path with the 16-bit reader, exact path — and the first two must agree
// line for line. Every line delivered is read in full, so the sanitizers see any overrun.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/jpeg/jpeg_decoder.h"
#include "assets/jpeg/jpeg_stream.h"

namespace {

// Pictures up to this many pixels (about 1400 x 1400) are decoded whole, so inputs whose
// decoding is slow for their size show up as timeouts; larger ones are only parsed, their
// time going into memory rather than into code paths.
constexpr int64_t kMaxPixels = 2'000'000;

struct Outcome {
    int construction = 0;
    int begin = 0;
    int last = 0;
    int errorCode = 0;
    int lines = 0;
    std::vector<uint8_t> bytes;
};

Outcome run(const uint8_t* data, size_t size, bool fast, bool wide) {
    Outcome o;
    JpegMemoryStream stream(data, size);
    JpegDecoder decoder(&stream, fast);
    decoder.allowWideReader = wide;
    o.construction = decoder.errorCode;
    if (decoder.errorCode == 0 && static_cast<int64_t>(decoder.width) * decoder.height <= kMaxPixels) {
        o.begin = decoder.begin();
        if (o.begin == 0) {
            const uint8_t* line = nullptr;
            int length = 0;
            while ((o.last = decoder.decode(line, length)) == 0) {
                if (length != decoder.width * decoder.bytesPerPixel) __builtin_trap();
                o.bytes.insert(o.bytes.end(), line, line + length);
                ++o.lines;
            }
            if (o.last == 1 && o.lines != decoder.height) __builtin_trap();
            if (o.last != 1 && (o.last != kJpegDecodeError || decoder.errorCode == 0)) __builtin_trap();
            // An error is final.
            if (o.last != 1 && (decoder.decode(line, length) != -1 || decoder.begin() != -1)) __builtin_trap();
        } else if (o.begin != -1 || decoder.errorCode == 0) {
            __builtin_trap();
        }
    }
    o.errorCode = decoder.errorCode;
    decoder.release();
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Outcome wide = run(data, size, true, true);
    const Outcome narrow = run(data, size, true, false);
    if (wide.construction != narrow.construction || wide.begin != narrow.begin || wide.last != narrow.last ||
        wide.errorCode != narrow.errorCode || wide.lines != narrow.lines || wide.bytes != narrow.bytes) {
        __builtin_trap();
    }
    run(data, size, false, false);
    return 0;
}
