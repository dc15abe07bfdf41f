// Sequential (baseline and extended) entropy decoding of JpegDecoder, one MCU row at a time,
// with restart intervals. The exact path stores dequantised coefficients, the fast path the
// quantised ones (its transform folds the quantisation in).

#include <cstring>

#include "assets/jpeg/jpeg_abort.h"
#include "assets/jpeg/jpeg_bits.h"
#include "assets/jpeg/jpeg_decoder.h"
#include "assets/jpeg/jpeg_tables.h"

namespace {

constexpr int kRestartSearchLimit = 1536;

inline int16_t low16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v))); }

}  // namespace

void JpegDecoder::primeBits() {
    if (wideReader_) {
        WideBitReader reader{input_, 0, 0};
        reader.refill48();
        bitBuffer_ = reader.bits;
        bitCount_ = reader.count;
    } else {
        NarrowBitReader reader{input_, 0, 0};
        reader.fill();
        bitBuffer_ = reader.bits;
        bitCount_ = reader.count;
    }
}

void JpegDecoder::processRestart(int heldBits) {
    // The bits still held belong to the interval that just ended; the marker is next. Data
    // bytes left before it (FF 00 included) are passed over, so the result does not depend on
    // how far ahead the bit reader had read.
    // Whole data bytes the reader holds unused are bytes the interval did not need: they count
    // with those still before the marker.
    int skipped = heldBits / 8 - input_.fillBytesAfterMarker;
    if (skipped < 0) skipped = 0;
    input_.endCodedSegment(heldBits);
    int searched = 0;
    uint8_t byte;
    for (;;) {
        byte = input_.nextByte();
        if (++searched > kRestartSearchLimit) jpegFail(kJpegBadRestart);
        if (byte != 0xFF) {
            ++skipped;
            continue;
        }
        do {
            byte = input_.nextByte();
        } while (byte == 0xFF);
        if (byte != 0) break;
        skipped += 2;
    }
    input_.noteExtraneousBytes(skipped, byte);
    if (byte == 0xD9) {
        // The data has ended (a truncated file, or EOI early): no more markers will come, so
        // decoding runs on with 1-bits to the last line, as anywhere else in a truncated file.
        input_.pushBack(byte);
        input_.pushBack(0xFF);
    } else if (byte != 0xD0 + nextRestart_) {
        jpegFail(kJpegBadRestart);
    }
    for (int32_t& predictor : dcPredictors_) predictor = 0;
    nextRestart_ = (nextRestart_ + 1) & 7;
    eobRun_ = 0;
    restartsLeft_ = restartInterval_;
    primeBits();
}

void JpegDecoder::decodeMcuRow() {
    if (wideReader_) {
        if (useFastPath) {
            decodeMcuRowWith<WideBitReader, false>();
        } else {
            decodeMcuRowWith<WideBitReader, true>();
        }
    } else if (useFastPath) {
        decodeMcuRowWith<NarrowBitReader, false>();
    } else {
        decodeMcuRowWith<NarrowBitReader, true>();
    }
}

template <class Reader, bool kExact>
void JpegDecoder::decodeMcuRowWith() {
    const HuffmanDecodeTable* dcTables[4];
    const HuffmanDecodeTable* acTables[4];
    const uint16_t* quant[4];
    for (int i = 0; i < scan_.count; ++i) {
        dcTables[i] = decodeTables_[scan_.dcTable[i]];
        acTables[i] = decodeTables_[scan_.acTable[i] + 4];
        quant[i] = quantTables_[components_[scan_.frameIndex[i]].quantTable];
    }
    Reader reader{input_, static_cast<decltype(Reader::bits)>(bitBuffer_), bitCount_};
    int slot = 0;
    for (int mcu = 0; mcu < scan_.mcusPerRow; ++mcu) {
        countRestart(reader);
        for (int b = 0; b < scan_.blocksPerMcu; ++b, ++slot) {
            const int ci = scan_.blockScanIndex[b];
            int16_t* block = coefficients_ + slot * 64;
            // The slot still holds the block decoded into it one MCU row up; its extent
            // tells whether anything but the DC coefficient needs clearing.
            if (extents_[slot] > 1) std::memset(block, 0, 64 * sizeof(int16_t));

            const int s = decodeHuffmanSymbol(reader, *dcTables[ci]);
            if (s > 16) jpegFail(kJpegDecodeError);
            const int difference = s ? receiveExtend(reader, s) : 0;
            const int32_t predictor =
                static_cast<int32_t>(static_cast<uint32_t>(dcPredictors_[ci]) + static_cast<uint32_t>(difference));
            dcPredictors_[ci] = predictor;
            block[0] = kExact ? low16(static_cast<int64_t>(predictor) * quant[ci][0]) : low16(predictor);

            const HuffmanDecodeTable& ac = *acTables[ci];
            int k = 1;
            for (; k < 64; ++k) {
                reader.fill();
                const int32_t fast = ac.fastAc[reader.peek(HuffmanDecodeTable::kFastAcBits)];
                int run, value;
                if (fast != 0) {
                    // A code of up to 10 bits, often with its value bits.
                    reader.skip(fast & 0xFF);
                    run = (fast >> 8) & 15;
                    const int pending = (fast >> 12) & 15;
                    value = fast >> 16;
                    if (pending != 0) {
                        value = receiveExtend(reader, pending);
                    } else if (value == 0) {
                        if (run != 15) break;  // end of block
                        k += 15;               // sixteen zeros
                        if (k > 63) jpegFail(kJpegDecodeError);
                        continue;
                    }
                } else {
                    const int rs = decodeHuffmanSymbol(reader, ac);
                    run = rs >> 4;
                    const int size = rs & 15;
                    if (size == 0) {
                        if (run != 15) break;
                        k += 15;
                        if (k > 63) jpegFail(kJpegDecodeError);
                        continue;
                    }
                    value = receiveExtend(reader, size);
                }
                k += run;
                if (k > 63) jpegFail(kJpegDecodeError);
                block[kJpegNaturalOrder[k]] = kExact ? low16(static_cast<int64_t>(value) * quant[ci][k]) : low16(value);
            }
            extents_[slot] = static_cast<uint8_t>(k);
        }
    }
    bitBuffer_ = reader.bits;
    bitCount_ = reader.count;
}

void JpegDecoder::lookForEnd() {
    // The last MCU row is in: read on to the next marker, so table segments or a misplaced
    // marker after the data are seen, as they would be at the start of another scan.
    input_.endCodedSegment(bitCount_);
    processMarkers();
}
