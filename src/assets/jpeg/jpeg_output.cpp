// Output stage of JpegDecoder: geometry and buffers, the block transform of an MCU row, and
// the conversion of sample rows into output lines (chroma replication, YCbCr -> RGB).

#include <cstring>

#include "assets/jpeg/jpeg_abort.h"
#include "assets/jpeg/jpeg_decoder.h"
#include "assets/jpeg/jpeg_idct.h"

namespace {

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// Each value selects a block of 256 entries within colorTables_.
enum ColorTable { kCrToR = 0, kCbToB = 1, kCrToG = 2, kCbToG = 3 };

// Clamping to 0..255 by table, for sums of a sample and a chroma term (-256..511).
struct RangeLimit {
    // Entry i stands for the sum i - 256, so sums below 0 fall in the first third and those above
    // 255 in the last.
    uint8_t values[768];
    constexpr RangeLimit() : values() {
        for (int i = 0; i < 768; ++i) values[i] = static_cast<uint8_t>(i < 256 ? 0 : (i > 511 ? 255 : i - 256));
    }
};
constexpr RangeLimit kRangeLimit;

// The chroma terms of one Cb, Cr pair, shared by every luma sample it covers.
struct ChromaTerms {
    int r, g, b;
};

// The green halves keep their 16 fraction bits until they are added, so the sum is rounded once;
// red and blue are already whole numbers. For Cb = Cr = 128 all three terms are 0, which leaves
// grey.
inline ChromaTerms chromaTerms(int cb, int cr, const int32_t* tables) {
    return {tables[kCrToR * 256 + cr], (tables[kCbToG * 256 + cb] + tables[kCrToG * 256 + cr]) >> 16,
            tables[kCbToB * 256 + cb]};
}

// One colour pixel: R, G, B and a zero fourth byte, stored as one little-endian word.
inline void storePixel(uint8_t* out, int y, const ChromaTerms& c) {
    // Pointing at the entry for sum 0 lets negative sums index backwards within the table.
    const uint8_t* limit = kRangeLimit.values + 256;
    const uint32_t word = static_cast<uint32_t>(limit[y + c.r]) | static_cast<uint32_t>(limit[y + c.g]) << 8 |
                          static_cast<uint32_t>(limit[y + c.b]) << 16;
    std::memcpy(out, &word, 4);
}

}  // namespace

// Runs after readFrameHeader() and before the first scan, as computeScanLayout() and
// transformMcuRow() depend on its results. It accepts one component, or three with unsubsampled or
// 2x1, 1x2 or 2x2 luma and 1x1 chroma.
void JpegDecoder::setupOutput() {
    if (componentCount == 1) {
        // A lone component's sampling factors carry no meaning.
        components_[0].h = components_[0].v = 1;
        scanType_ = kGrey;
    } else if (componentCount == 3) {
        const Component& y = components_[0];
        for (int i = 1; i < 3; ++i) {
            if (components_[i].h != 1 || components_[i].v != 1) jpegFail(kJpegUnsupportedSampling);
        }
        if (y.h == 1 && y.v == 1) {
            scanType_ = kH1V1;
        } else if (y.h == 2 && y.v == 1) {
            scanType_ = kH2V1;
        } else if (y.h == 1 && y.v == 2) {
            scanType_ = kH1V2;
        } else if (y.h == 2 && y.v == 2) {
            scanType_ = kH2V2;
        } else {
            jpegFail(kJpegUnsupportedSampling);
        }
    } else {
        jpegFail(kJpegBadComponentCount);
    }
    // Chroma is fixed at 1x1 by now, so the luma factors are the maximum.
    maxH_ = components_[0].h;
    maxV_ = components_[0].v;
    mcuWidth_ = 8 * maxH_;
    mcuHeight_ = 8 * maxV_;
    mcusPerRow_ = ceilDiv(width, mcuWidth_);
    mcusPerColumn_ = ceilDiv(height, mcuHeight_);

    // Blocks of an output MCU: the luma blocks row by row, then Cb and Cr.
    int n = 0;
    for (int v = 0; v < maxV_; ++v) {
        for (int h = 0; h < maxH_; ++h) {
            blockComponent_[n] = 0;
            blockH_[n] = h;
            blockV_[n] = v;
            ++n;
        }
    }
    // With 2x2 luma the component list becomes 0, 0, 0, 0, 1, 2. convertLine() has this order
    // built into its offsets.
    for (int c = 1; c < componentCount; ++c) {
        blockComponent_[n] = c;
        blockH_[n] = blockV_[n] = 0;
        ++n;
    }
    blocksPerMcu_ = n;
    blocksPerMcuRow_ = blocksPerMcu_ * mcusPerRow_;
    // Checked before the allocations below, whose sizes grow with this number.
    if (blocksPerMcuRow_ > kMaxBlocksPerMcuRow) jpegFail(kJpegTooManyBlocks);

    bytesPerPixel = componentCount == 1 ? 1 : 4;
    lineBytes_ = width * bytesPerPixel;
    stride_ = ceilDiv(width, 16) * 16 * bytesPerPixel;
    linesLeft_ = height;
    mcuRowLinesLeft_ = 0;
    mcuRow_ = 0;

    coefficients_ = static_cast<int16_t*>(allocate(static_cast<size_t>(blocksPerMcuRow_) * 64 * sizeof(int16_t)));
    samples_ = static_cast<uint8_t*>(allocate(static_cast<size_t>(blocksPerMcuRow_) * 64));
    rows_[0] = static_cast<uint8_t*>(allocate(stride_ + 8));
    rows_[1] = static_cast<uint8_t*>(allocate(stride_ + 8));
    scratch_ = static_cast<int16_t*>(allocate(64 * sizeof(int16_t)));
    // Any extent above 1 selects the full transform, so no block is taken for DC-only until its
    // extent has been set.
    std::memset(extents_, 64, sizeof(extents_));

    colorTables_ = static_cast<int32_t*>(allocate(4 * 256 * sizeof(int32_t)));
    // Factors are in units of 1/65536, and adding 32768 rounds to nearest. For Cr = 228, d is 100
    // and the red term is (9188200 + 32768) >> 16 = 140. The green sum needs that half only once,
    // so it sits in the Cb table alone.
    for (int i = 0; i < 256; ++i) {
        const int d = i - 128;
        colorTables_[kCrToR * 256 + i] = (91882 * d + 32768) >> 16;
        colorTables_[kCbToB * 256 + i] = (116130 * d + 32768) >> 16;
        colorTables_[kCrToG * 256 + i] = -46802 * d;
        colorTables_[kCbToG * 256 + i] = -22554 * d + 32768;
    }
}

// Coefficients, extents and samples share one slot number that runs MCU by MCU, so the samples of
// an MCU lie together, 64 bytes per block.
void JpegDecoder::transformMcuRow() {
    int slot = 0;
    for (int mcu = 0; mcu < mcusPerRow_; ++mcu) {
        for (int b = 0; b < blocksPerMcu_; ++b, ++slot) {
            const uint16_t* table = quantTables_[components_[blockComponent_[b]].quantTable];
            const int16_t* block = coefficients_ + slot * 64;
            uint8_t* out = samples_ + slot * 64;
            const bool dcOnly = extents_[slot] <= 1;
            // The fast transform dequantises as it goes and needs the table; the exact one expects
            // coefficients that are already dequantised.
            if (useFastPath) {
                if (dcOnly) {
                    idctFastDcOnly(block[0], table[0], out);
                } else {
                    idctFast(block, table, out);
                }
            } else if (dcOnly) {
                idctExactDcOnly(block[0], out);
            } else {
                idctExact(block, scratch_, out);
            }
        }
    }
}

// Converts the line given by mcuRowLinesLeft_ and leaves it in rows_[currentRow_]. The samples
// must come from transformMcuRow() for the current MCU row.
void JpegDecoder::convertLine() {
    const int r = mcuHeight_ - mcuRowLinesLeft_;
    const int32_t* tables = colorTables_;
    uint8_t* out0 = rows_[0];
    uint8_t* out1 = rows_[1];
    currentRow_ = 0;
    switch (scanType_) {
        case kGrey:
            for (int mcu = 0; mcu < mcusPerRow_; ++mcu) std::memcpy(out0 + mcu * 8, samples_ + mcu * 64 + r * 8, 8);
            break;
        case kH1V1:
            for (int mcu = 0; mcu < mcusPerRow_; ++mcu) {
                // An MCU holds three blocks here, Y, Cb and Cr, hence 192 bytes.
                const uint8_t* y = samples_ + mcu * 192 + r * 8;
                const uint8_t* cb = y + 64;
                const uint8_t* cr = y + 128;
                uint8_t* o = out0 + mcu * 32;
                for (int x = 0; x < 8; ++x) storePixel(o + 4 * x, y[x], chromaTerms(cb[x], cr[x], tables));
            }
            break;
        case kH2V1:
            for (int mcu = 0; mcu < mcusPerRow_; ++mcu) {
                // Four blocks per MCU: Y0 at 0, Y1 at 64, Cb at 128 and Cr at 192.
                const uint8_t* base = samples_ + mcu * 256;
                const uint8_t* cb = base + 128 + r * 8;
                const uint8_t* cr = base + 192 + r * 8;
                uint8_t* o = out0 + mcu * 64;
                for (int x = 0; x < 8; ++x) {
                    // Chroma column x covers luma columns 2x and 2x + 1: of Y0 left, Y1 right.
                    const uint8_t* y = base + (x < 4 ? 0 : 64) + r * 8 + 2 * (x & 3);
                    const ChromaTerms c = chromaTerms(cb[x], cr[x], tables);
                    storePixel(o + 8 * x, y[0], c);
                    storePixel(o + 8 * x + 4, y[1], c);
                }
            }
            break;
        case kH1V2:
            // Both lines of a pair are made in one pass; the second is handed out next call.
            if (mcuRowLinesLeft_ & 1) {
                // The MCU is 16 lines high, so an odd number left means an odd line, which the
                // call for the line above has already written to rows_[1]. Lines therefore have to
                // be requested in order.
                currentRow_ = 1;
                break;
            }
            for (int mcu = 0; mcu < mcusPerRow_; ++mcu) {
                const uint8_t* base = samples_ + mcu * 256;
                const uint8_t* y = base + (r < 8 ? r * 8 : 64 + (r - 8) * 8);
                const uint8_t* cb = base + 128 + (r / 2) * 8;
                const uint8_t* cr = base + 192 + (r / 2) * 8;
                uint8_t* o0 = out0 + mcu * 32;
                uint8_t* o1 = out1 + mcu * 32;
                for (int x = 0; x < 8; ++x) {
                    const ChromaTerms c = chromaTerms(cb[x], cr[x], tables);
                    storePixel(o0 + 4 * x, y[x], c);
                    // Since r is even here, the next line is in the same block, 8 samples further
                    // on.
                    storePixel(o1 + 4 * x, y[x + 8], c);
                }
            }
            break;
        case kH2V2:
            if (mcuRowLinesLeft_ & 1) {
                currentRow_ = 1;
                break;
            }
            for (int mcu = 0; mcu < mcusPerRow_; ++mcu) {
                const uint8_t* base = samples_ + mcu * 384;
                // The lower pair of luma blocks starts at 128, so r = 10 gives 128 + 16 = 144; Cb
                // and Cr follow the four luma blocks at 256 and 320.
                const uint8_t* yTop = base + (r < 8 ? r * 8 : 128 + (r - 8) * 8);  // Y0 or Y2
                const uint8_t* cb = base + 256 + (r / 2) * 8;
                const uint8_t* cr = base + 320 + (r / 2) * 8;
                uint8_t* o0 = out0 + mcu * 64;
                uint8_t* o1 = out1 + mcu * 64;
                for (int x = 0; x < 8; ++x) {
                    // Chroma sample x covers a 2x2 square of Y0/Y2 (x < 4) or Y1/Y3.
                    const uint8_t* y = yTop + (x < 4 ? 0 : 64) + 2 * (x & 3);
                    // One chroma pair serves four pixels. For x = 5, y points at column 2 of the
                    // right-hand block, which is luma column 10, and y[8] and y[9] are the two
                    // samples below.
                    const ChromaTerms c = chromaTerms(cb[x], cr[x], tables);
                    storePixel(o0 + 8 * x, y[0], c);
                    storePixel(o0 + 8 * x + 4, y[1], c);
                    storePixel(o1 + 8 * x, y[8], c);
                    storePixel(o1 + 8 * x + 4, y[9], c);
                }
            }
            break;
    }
}
