// Output stage of JpegDecoder: geometry and buffers, the block transform of an MCU row, and
// the conversion of sample rows into output lines (chroma replication, YCbCr -> RGB).

#include <cstring>

#include "assets/jpeg/jpeg_abort.h"
#include "assets/jpeg/jpeg_decoder.h"
#include "assets/jpeg/jpeg_idct.h"

namespace {

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

enum ColorTable { kCrToR = 0, kCbToB = 1, kCrToG = 2, kCbToG = 3 };

inline uint32_t clampSample(int v) { return static_cast<unsigned>(v) > 255 ? (v < 0 ? 0u : 255u) : static_cast<uint32_t>(v); }

// One colour pixel: R, G, B and a zero fourth byte, stored as one little-endian word.
inline void storePixel(uint8_t* out, int y, int cb, int cr, const int32_t* tables) {
    const int r = y + tables[kCrToR * 256 + cr];
    const int g = y + ((tables[kCbToG * 256 + cb] + tables[kCrToG * 256 + cr]) >> 16);
    const int b = y + tables[kCbToB * 256 + cb];
    const uint32_t word = clampSample(r) | clampSample(g) << 8 | clampSample(b) << 16;
    std::memcpy(out, &word, 4);
}

}  // namespace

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
    for (int c = 1; c < componentCount; ++c) {
        blockComponent_[n] = c;
        blockH_[n] = blockV_[n] = 0;
        ++n;
    }
    blocksPerMcu_ = n;
    blocksPerMcuRow_ = blocksPerMcu_ * mcusPerRow_;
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
    std::memset(extents_, 64, sizeof(extents_));

    colorTables_ = static_cast<int32_t*>(allocate(4 * 256 * sizeof(int32_t)));
    for (int i = 0; i < 256; ++i) {
        const int d = i - 128;
        colorTables_[kCrToR * 256 + i] = (91882 * d + 32768) >> 16;
        colorTables_[kCbToB * 256 + i] = (116130 * d + 32768) >> 16;
        colorTables_[kCrToG * 256 + i] = -46802 * d;
        colorTables_[kCbToG * 256 + i] = -22554 * d + 32768;
    }
}

void JpegDecoder::transformMcuRow() {
    int slot = 0;
    for (int mcu = 0; mcu < mcusPerRow_; ++mcu) {
        for (int b = 0; b < blocksPerMcu_; ++b, ++slot) {
            const uint16_t* table = quantTables_[components_[blockComponent_[b]].quantTable];
            const int16_t* block = coefficients_ + slot * 64;
            uint8_t* out = samples_ + slot * 64;
            const bool dcOnly = extents_[slot] <= 1;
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
                const uint8_t* y = samples_ + mcu * 192 + r * 8;
                const uint8_t* cb = y + 64;
                const uint8_t* cr = y + 128;
                uint8_t* o = out0 + mcu * 32;
                for (int x = 0; x < 8; ++x) storePixel(o + 4 * x, y[x], cb[x], cr[x], tables);
            }
            break;
        case kH2V1:
            for (int mcu = 0; mcu < mcusPerRow_; ++mcu) {
                const uint8_t* base = samples_ + mcu * 256;
                const uint8_t* y0 = base + r * 8;
                const uint8_t* y1 = base + 64 + r * 8;
                const uint8_t* cb = base + 128 + r * 8;
                const uint8_t* cr = base + 192 + r * 8;
                uint8_t* o = out0 + mcu * 64;
                for (int x = 0; x < 4; ++x) {
                    storePixel(o + 8 * x, y0[2 * x], cb[x], cr[x], tables);
                    storePixel(o + 8 * x + 4, y0[2 * x + 1], cb[x], cr[x], tables);
                    storePixel(o + 32 + 8 * x, y1[2 * x], cb[x + 4], cr[x + 4], tables);
                    storePixel(o + 36 + 8 * x, y1[2 * x + 1], cb[x + 4], cr[x + 4], tables);
                }
            }
            break;
        case kH1V2:
            // Both lines of a pair are made in one pass; the second is handed out next call.
            if (mcuRowLinesLeft_ & 1) {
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
                    storePixel(o0 + 4 * x, y[x], cb[x], cr[x], tables);
                    storePixel(o1 + 4 * x, y[x + 8], cb[x], cr[x], tables);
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
                const uint8_t* yl = base + (r < 8 ? r * 8 : 128 + (r - 8) * 8);
                const uint8_t* yr = yl + 64;
                const uint8_t* cb = base + 256 + (r / 2) * 8;
                const uint8_t* cr = base + 320 + (r / 2) * 8;
                uint8_t* o0 = out0 + mcu * 64;
                uint8_t* o1 = out1 + mcu * 64;
                for (int x = 0; x < 4; ++x) {
                    const int cbl = cb[x], crl = cr[x], cbr = cb[x + 4], crr = cr[x + 4];
                    storePixel(o0 + 8 * x, yl[2 * x], cbl, crl, tables);
                    storePixel(o0 + 8 * x + 4, yl[2 * x + 1], cbl, crl, tables);
                    storePixel(o1 + 8 * x, yl[2 * x + 8], cbl, crl, tables);
                    storePixel(o1 + 8 * x + 4, yl[2 * x + 9], cbl, crl, tables);
                    storePixel(o0 + 32 + 8 * x, yr[2 * x], cbr, crr, tables);
                    storePixel(o0 + 36 + 8 * x, yr[2 * x + 1], cbr, crr, tables);
                    storePixel(o1 + 32 + 8 * x, yr[2 * x + 8], cbr, crr, tables);
                    storePixel(o1 + 36 + 8 * x, yr[2 * x + 9], cbr, crr, tables);
                }
            }
            break;
    }
}
