/*
 * Drives a decode from header to last line. Construction reads up to the frame header, begin()
 * sets up the output, and decode() produces one MCU row when the previous one is used up, then
 * converts a single line per call. Progressive files have their entropy data decoded in begin(),
 * so decode() only copies from buffers; sequential files are decoded row by row.
 */
#include "assets/jpeg/jpeg_decoder.h"

#include "assets/jpeg/jpeg_abort.h"

JpegDecoder::JpegDecoder(JpegStream* stream, bool fastPath) : useFastPath(fastPath) {
    input_.stream = stream;
    try {
        if (stream) stream->attach();
        input_.refill();
        locateFrame();
    } catch (const JpegAbort& abort) {
        abortWith(abort.code);
    }
}

JpegDecoder::~JpegDecoder() { release(); }

int JpegDecoder::begin() {
    // A decoder released without an error still has errorCode 0, so released_ is tested as well.
    if (errorCode != kJpegOk || released_) return -1;
    if (begun_) return 0;
    try {
        setupOutput();
        if (progressive) {
            decodeProgressiveScans();
        } else if (!startScan()) {
            jpegFail(kJpegUnexpectedMarker);  // EOI where the one scan must start
        }
        begun_ = true;
        return 0;
    } catch (const JpegAbort& abort) {
        abortWith(abort.code);
        return -1;
    }
}

int JpegDecoder::decode(const uint8_t*& line, int& length) {
    if (errorCode != kJpegOk || !begun_) return -1;
    if (linesLeft_ == 0) return 1;
    try {
        if (mcuRowLinesLeft_ == 0) {
            if (progressive) {
                copyMcuRowFromBuffers();
            } else {
                decodeMcuRow();
                // linesLeft_ still counts this row's lines, so the test is true on the last MCU
                // row. With 20 lines and 16-line MCUs it is 20, then 4, and the end is looked for
                // the second time.
                if (linesLeft_ <= mcuHeight_) lookForEnd();
            }
            transformMcuRow();
            mcuRowLinesLeft_ = mcuHeight_;
            ++mcuRow_;
        }
        convertLine();
    } catch (const JpegAbort& abort) {
        abortWith(abort.code);
        return kJpegDecodeError;
    }
    --mcuRowLinesLeft_;
    --linesLeft_;
    line = rows_[currentRow_];
    length = lineBytes_;
    return 0;
}

// Runs again from the destructor after an abort or an explicit call; the emptied slots and null
// pointers make the repeat harmless.
void JpegDecoder::release() {
    allocator_.releaseAll();
    for (Component& c : components_) {
        c.dcBuffer = nullptr;
        c.acBuffer = nullptr;
    }
    for (uint16_t*& table : quantTables_) table = nullptr;
    for (HuffmanDecodeTable*& table : decodeTables_) table = nullptr;
    coefficients_ = nullptr;
    samples_ = nullptr;
    rows_[0] = rows_[1] = nullptr;
    scratch_ = nullptr;
    colorTables_ = nullptr;
    begun_ = false;
    released_ = true;
}

void JpegDecoder::abortWith(int code) {
    if (errorCode == kJpegOk) errorCode = code;
    if (input_.stream) {
        input_.stream->detach();
        input_.stream = nullptr;
    }
    release();
}

void* JpegDecoder::allocate(size_t bytes) {
    int code = kJpegOk;
    void* block = allocator_.allocate(bytes, code);
    if (!block) jpegFail(code);
    return block;
}
