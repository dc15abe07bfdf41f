// Progressive decoding of JpegDecoder: every scan of the file is decoded in begin() into
// coefficient buffers that hold every block of the picture (DC and AC apart); decode() then
// copies one MCU row at a time into the block slots.

#include <cstring>

#include "assets/jpeg/jpeg_abort.h"
#include "assets/jpeg/jpeg_bits.h"
#include "assets/jpeg/jpeg_decoder.h"
#include "assets/jpeg/jpeg_tables.h"

namespace {

// Keeps the low 16 bits, so a value too large for a coefficient wraps: 40000 becomes -25536.
inline int16_t low16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v))); }

// Index of a block in a component's buffers; outside the buffer is an error.
inline size_t blockIndex(int bx, int by, int blocksWide, int blocksHigh) {
    if (bx >= blocksWide || by >= blocksHigh) jpegFail(kJpegTooManyBlocks);
    // Row-major: block (3, 2) of a component 10 blocks wide has index 23.
    return static_cast<size_t>(by) * blocksWide + bx;
}

}  // namespace

// Runs every scan over the same buffers, because a later scan may refine coefficients that an
// earlier one stored. The buffers must be in place before the first scan, and the quantisation
// tables are checked after the last, since tables may still arrive between scans.
void JpegDecoder::decodeProgressiveScans() {
    for (int c = 0; c < componentCount; ++c) {
        Component& comp = components_[c];
        // Sizes are rounded up to whole MCUs: 10 MCUs per row with h = 2 give 20 blocks, so the
        // padding blocks of interleaved scans have a place too.
        comp.blocksWide = mcusPerRow_ * comp.h;
        comp.blocksHigh = mcusPerColumn_ * comp.v;
        const size_t blocks = static_cast<size_t>(comp.blocksWide) * comp.blocksHigh;
        comp.dcBuffer = static_cast<int16_t*>(allocate(blocks * sizeof(int16_t)));
        // AC first scans store non-zero values only, so refinement and output both depend on the
        // other positions starting out as zero.
        comp.acBuffer = static_cast<int16_t*>(allocate(blocks * 64 * sizeof(int16_t)));
    }
    int scans = 0;
    while (startScan()) {
        // Bounds the work a small file can ask for, as each scan walks the picture again.
        if (++scans > kMaxProgressiveScans) jpegFail(kJpegTooManyScans);
        const Scan& s = scan_;
        if (s.se < s.ss || s.se >= 64) jpegFail(kJpegBadSpectralSelection);
        // A scan starting at 0 carries DC alone (se must be 0); an AC band must belong to a single
        // component.
        if (s.ss != 0 ? s.count != 1 : s.se != 0) jpegFail(kJpegBadSpectralSelection);
        // A refinement adds exactly one bit: ah = 2 needs al = 1.
        if (s.ah != 0 && s.ah != s.al + 1) jpegFail(kJpegBadSuccessiveApproximation);
        decodeProgressiveScan<NarrowBitReader>();
        input_.endCodedSegment(bitCount_);
    }
    // The output reads every component in frame order, so each needs its table.
    for (int c = 0; c < componentCount; ++c) {
        const int table = components_[c].quantTable;
        // The range test comes first, as it guards the array index in the second test.
        if (table > 3 || !quantTables_[table]) jpegFail(kJpegMissingQuantTable);
    }
}

// Sends each block down one of four paths: s.ss separates DC from AC, s.ah separates a first scan
// from a refinement. The bit state lives in a local reader meanwhile and returns to the members at
// the end.
template <class Reader>
void JpegDecoder::decodeProgressiveScan() {
    const Scan& s = scan_;
    Reader reader{input_, static_cast<decltype(Reader::bits)>(bitBuffer_), bitCount_};
    // The weight of the bit this scan supplies: al = 2 gives 4 and -4.
    const int positive = 1 << s.al;
    const int negative = -positive;
    for (int my = 0; my < s.mcusPerColumn; ++my) {
        for (int mx = 0; mx < s.mcusPerRow; ++mx) {
            countRestart(reader);
            for (int b = 0; b < s.blocksPerMcu; ++b) {
                const int ci = s.blockScanIndex[b];
                Component& comp = components_[s.frameIndex[ci]];
                int bx, by;
                if (s.count == 1) {
                    // With one component an MCU is a single block, so mx and my count that
                    // component's blocks directly.
                    bx = mx;
                    by = my;
                } else {
                    // Interleaved: MCU 3 of a component with h = 2 covers columns 6 and 7.
                    bx = mx * comp.h + s.blockH[b];
                    by = my * comp.v + s.blockV[b];
                }
                const size_t index = blockIndex(bx, by, comp.blocksWide, comp.blocksHigh);

                if (s.ss == 0) {
                    int16_t& dc = comp.dcBuffer[index];
                    if (s.ah == 0) {
                        // DC first scan: the predicted difference, scaled by 2^Al.
                        const int size = decodeHuffmanSymbol(reader, *decodeTables_[s.dcTable[ci]]);
                        if (size > 16) jpegFail(kJpegDecodeError);
                        const int difference = size ? receiveExtend(reader, size) : 0;
                        // The predictor stays unscaled; only the stored value is shifted. With
                        // predictor 10, difference -3 and al = 1, the predictor becomes 7 and dc
                        // 14. Unsigned arithmetic makes overflow wrap.
                        const uint32_t predictor =
                            static_cast<uint32_t>(dcPredictors_[ci]) + static_cast<uint32_t>(difference);
                        dcPredictors_[ci] = static_cast<int32_t>(predictor);
                        dc = low16(static_cast<int64_t>(predictor << s.al));
                    } else {
                        // DC refinement: one more bit.
                        reader.fill();
                        // Setting the bit works for negative values as well, since the low bits
                        // are those of a two's complement number: -6 with al = 0 becomes -5.
                        if (reader.take(1)) dc = low16(dc | positive);
                    }
                    continue;
                }

                int16_t* block = comp.acBuffer + index * 64;
                // AC tables follow the four DC tables in decodeTables_.
                const HuffmanDecodeTable& table = *decodeTables_[s.acTable[ci] + 4];
                if (s.ah == 0) {
                    // AC first scan, with end-of-band runs.
                    if (eobRun_ > 0) {
                        // A block inside a run has nothing in this band and uses no bits.
                        --eobRun_;
                        continue;
                    }
                    for (int k = s.ss; k <= s.se; ++k) {
                        reader.fill();
                        // An entry packs the bits to skip (low 8), run (4), size still to be read
                        // (4) and value (upper 16): 0x00030205 skips 5 bits and gives run 2, value
                        // 3. Zero means the lookup has no answer, and the full decode takes over.
                        const int32_t fast = table.fastAc[reader.peek(HuffmanDecodeTable::kFastAcBits)];
                        int run, size, value = 0;
                        if (fast != 0) {
                            reader.skip(fast & 0xFF);
                            run = (fast >> 8) & 15;
                            size = (fast >> 12) & 15;
                            value = fast >> 16;
                            if (size != 0) value = receiveExtend(reader, size);
                        } else {
                            const int rs = decodeHuffmanSymbol(reader, table);
                            run = rs >> 4;
                            size = rs & 15;
                            if (size != 0) value = receiveExtend(reader, size);
                        }
                        if (value != 0) {
                            k += run;
                            // Tested before k indexes the 64-entry order table.
                            if (k > 63) jpegFail(kJpegDecodeError);
                            block[kJpegNaturalOrder[k]] = low16(static_cast<int64_t>(value) * positive);
                        } else if (run == 15) {
                            k += 15;  // sixteen zeros, the last of them at k
                            if (k > 63) jpegFail(kJpegDecodeError);
                        } else {
                            // End of band: this block and 2^run + (run more bits) - 1 after it.
                            eobRun_ = 1 << run;
                            if (run) {
                                reader.fill();
                                eobRun_ += reader.take(run);
                            }
                            // This block is the first of the run: run = 3 with extra bits 101
                            // gives 8 + 5 = 13, leaving 12 blocks to pass over.
                            --eobRun_;
                            break;
                        }
                    }
                    continue;
                }

                // AC refinement: correction bits for coefficients already non-zero, new
                // coefficients of magnitude 2^Al placed after `run` zero-history positions.
                int k = s.ss;
                if (eobRun_ == 0) {
                    for (; k <= s.se; ++k) {
                        const int rs = decodeHuffmanSymbol(reader, table);
                        int run = rs >> 4;
                        const int size = rs & 15;
                        int value = 0;
                        if (size) {
                            if (size != 1) jpegFail(kJpegDecodeError);
                            reader.fill();
                            value = reader.take(1) ? positive : negative;
                        } else if (run != 15) {
                            eobRun_ = 1 << run;
                            if (run) {
                                reader.fill();
                                eobRun_ += reader.take(run);
                            }
                            break;
                        }
                        // Non-zero coefficients take a correction bit and do not count towards
                        // run. With run = 2 and positions zero, non-zero, zero, zero, the walk
                        // stops at the fourth. For run 15 without a value it stops at the
                        // sixteenth zero, which the outer ++k then passes.
                        do {
                            int16_t& coefficient = block[kJpegNaturalOrder[k]];
                            if (coefficient != 0) {
                                reader.fill();
                                // The correction bit must be read whatever the coefficient holds,
                                // or the stream loses step; the second test keeps the same bit
                                // from being added twice.
                                if (reader.take(1) && (coefficient & positive) == 0) {
                                    // Moves away from zero: with al = 1, -4 becomes -6.
                                    coefficient = low16(coefficient + (coefficient >= 0 ? positive : negative));
                                }
                            } else if (--run < 0) {
                                break;
                            }
                            ++k;
                        } while (k <= s.se);
                        if (value) {
                            // If the walk runs off a band ending at 63, k is 64 here.
                            if (k > 63) jpegFail(kJpegDecodeError);
                            block[kJpegNaturalOrder[k]] = low16(value);
                        }
                    }
                }
                // No new coefficients follow in this block, but those already non-zero still have
                // correction bits in the stream, so a block in a run cannot simply be skipped as
                // in a first scan.
                if (eobRun_ > 0) {
                    for (; k <= s.se; ++k) {
                        int16_t& coefficient = block[kJpegNaturalOrder[k]];
                        if (coefficient != 0) {
                            reader.fill();
                            if (reader.take(1) && (coefficient & positive) == 0) {
                                coefficient = low16(coefficient + (coefficient >= 0 ? positive : negative));
                            }
                        }
                    }
                    --eobRun_;
                }
            }
        }
    }
    // decodeProgressiveScans() hands bitCount_ to endCodedSegment() next, so the count must be
    // current.
    bitBuffer_ = reader.bits;
    bitCount_ = reader.count;
}

// Fills the slots for row mcuRow_ in MCU order: with 6 blocks per MCU, block 1 of MCU 2 goes to
// slot 13. The buffers stay unchanged, as dequantising is done on the copy.
void JpegDecoder::copyMcuRowFromBuffers() {
    int slot = 0;
    for (int mcu = 0; mcu < mcusPerRow_; ++mcu) {
        for (int b = 0; b < blocksPerMcu_; ++b, ++slot) {
            const Component& comp = components_[blockComponent_[b]];
            const size_t index = blockIndex(mcu * comp.h + blockH_[b], mcuRow_ * comp.v + blockV_[b], comp.blocksWide,
                                            comp.blocksHigh);
            int16_t* block = coefficients_ + slot * 64;
            std::memcpy(block, comp.acBuffer + index * 64, 64 * sizeof(int16_t));
            // DC is kept apart, so it has to be put in after the copy, which overwrites position
            // 0.
            block[0] = comp.dcBuffer[index];
            int last = 0;
            if (useFastPath) {
                // The fast transform only needs to know whether any AC coefficient is set.
                int16_t any = 0;
                for (int i = 1; i < 64; ++i) any |= block[i];
                last = any ? 63 : 0;
            } else {
                // Searches back from the end of the zig-zag order; if no AC coefficient is set,
                // last stays 0.
                for (int k = 63; k > 0; --k) {
                    if (block[kJpegNaturalOrder[k]] != 0) {
                        last = k;
                        break;
                    }
                }
                const uint16_t* quant = quantTables_[comp.quantTable];
                // Positions beyond last are zero and need no multiplying. quant is in zig-zag
                // order, hence indexed by k.
                for (int k = 0; k <= last; ++k) {
                    int16_t& c = block[kJpegNaturalOrder[k]];
                    c = low16(static_cast<int64_t>(c) * quant[k]);
                }
            }
            // The extent is a count from 1 (DC alone) to 64.
            extents_[slot] = static_cast<uint8_t>(last + 1);
        }
    }
}

