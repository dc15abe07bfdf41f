#pragma once
// JpegDecoder: the show's own JPEG decoder. It reads a JFIF file from a JpegStream and hands
// out the picture one line at a time, top to bottom.
//
// Supported: 8-bit samples, Huffman coding, baseline and extended sequential frames with one
// interleaved scan, progressive frames with spectral selection and successive approximation,
// restart intervals, greyscale and YCbCr with chroma sampled 1x1 and luma 1x1, 2x1, 1x2 or
// 2x2, pictures up to 8192x8192. Lines are 1 byte per pixel (grey) or 4 (R, G, B, 0).
//
// Calling order: construct -> test errorCode -> begin() -> decode() height times -> release().
// An error is final: errorCode keeps the first (negative) code, everything the decoder
// allocated is freed, and every later begin() and decode() returns -1.

#include <cstdint>

#include "assets/jpeg/jpeg_allocator.h"
#include "assets/jpeg/jpeg_error.h"
#include "assets/jpeg/jpeg_huffman.h"
#include "assets/jpeg/jpeg_input.h"
#include "assets/jpeg/jpeg_stream.h"

class JpegDecoder {
public:
    static constexpr int kMaxDimension = 8192;
    static constexpr int kMaxBlocksPerMcuRow = 6144;
    // Encoders write about 10 scans (libjpeg's default script has 10, and 12 or so with
    // extra refinement); far more is only ever a crafted file.
    static constexpr int kMaxProgressiveScans = 1000;

    // Takes the stream (attach), reads everything up to and including the frame header.
    // useFastPath selects the 16-bit AAN transform and, for sequential files, the 48-bit bit
    // reader; without it the exact integer transform is used.
    JpegDecoder(JpegStream* stream, bool useFastPath);
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
    ~JpegDecoder();

    // Prepares decoding (a progressive file is decoded whole here). 0 on success or when
    // already begun, -1 on an error now or before.
    int begin();
    // The next line: 0 with line aimed at a decoder-owned buffer (valid until the next call)
    // and length set to its bytes; 1 when all lines have been delivered; -1 after an error or
    // before begin(); -227 when an error happens now (errorCode holds the precise code).
    int decode(const uint8_t*& line, int& length);
    // Frees everything the decoder allocated; decoding cannot continue afterwards.
    void release();
    // The data ended before the decoder was done with it: what is missing was decoded from
    // the end markers that stand in for it (grey or repeated parts in the picture). Valid at
    // any time; final once every line has been delivered.
    bool cutShort() const { return input_.ranPastEnd; }
    // Damage met in the data so far (bad codes, data ending inside a scan, bytes before a
    // marker); final once every line has been delivered.
    const JpegDataFaults& dataFaults() const { return input_.faults; }

    // Results, valid after construction.
    int width = 0;
    int height = 0;
    int errorCode = kJpegOk;
    // Frame facts, valid after construction.
    int componentCount = 0;
    bool progressive = false;
    // Bytes per pixel of a line (1 grey, 4 colour), valid after begin().
    int bytesPerPixel = 0;

    const bool useFastPath;
    // Sequential files on the fast path use the 48-bit reader; tests clear this before
    // begin() to check that the 16-bit reader decodes the same bits.
    bool allowWideReader = true;

private:
    struct Component {
        int id = 0;
        int h = 0;
        int v = 0;
        int quantTable = 0;
        // Progressive files: every block of the picture, DC and AC apart.
        int16_t* dcBuffer = nullptr;
        int16_t* acBuffer = nullptr;
        int blocksWide = 0;
        int blocksHigh = 0;
    };
    struct Scan {
        int count = 0;
        int frameIndex[4] = {};
        int dcTable[4] = {};
        int acTable[4] = {};
        int ss = 0, se = 63, ah = 0, al = 0;
        int mcusPerRow = 0;
        int mcusPerColumn = 0;
        int blocksPerMcu = 0;
        // Per block of an MCU: index into the scan's components and the block's place in the
        // component's part of the MCU.
        uint8_t blockScanIndex[64] = {};
        uint8_t blockH[64] = {};
        uint8_t blockV[64] = {};
    };
    enum ScanType { kGrey = 0, kH1V1 = 1, kH2V1 = 2, kH1V2 = 3, kH2V2 = 4 };

    // The boundary of the abort path: keeps the first code, gives the stream up, frees all.
    void abortWith(int code);
    void* allocate(size_t bytes);

    // Headers and markers (jpeg_markers.cpp).
    void locateFrame();
    int processMarkers();
    void skipSegment();
    void readFrameHeader();
    void readQuantTables();
    void readHuffmanTables();
    void readRestartInterval();
    void readScanHeader();
    bool startScan();  // false when EOI ends the scan sequence
    void computeScanLayout();

    // Output geometry, buffers, colour tables (jpeg_output.cpp).
    void setupOutput();
    void transformMcuRow();
    void convertLine();

    // Sequential entropy decoding (jpeg_sequential.cpp).
    void primeBits();
    // heldBits: the bits the reader had read ahead and not used when the interval ended.
    void processRestart(int heldBits);
    // Before each MCU of a scan with restart markers: at the end of an interval, reads the
    // marker and starts the reader again from the decoder's emptied bit buffer.
    template <class Reader>
    void countRestart(Reader& reader) {
        if (!restartInterval_) return;
        if (restartsLeft_ == 0) {
            processRestart(reader.count);
            reader.bits = static_cast<decltype(Reader::bits)>(bitBuffer_);
            reader.count = bitCount_;
        }
        --restartsLeft_;
    }
    void decodeMcuRow();
    template <class Reader, bool kExact>
    void decodeMcuRowWith();
    void lookForEnd();

    // Progressive decoding (jpeg_progressive.cpp).
    void decodeProgressiveScans();
    template <class Reader>
    void decodeProgressiveScan();
    void copyMcuRowFromBuffers();

    JpegInput input_;
    JpegAllocator allocator_;
    bool begun_ = false;
    bool released_ = false;

    // Frame.
    Component components_[4];
    int maxH_ = 1;
    int maxV_ = 1;
    uint16_t* quantTables_[4] = {};  // exact: raw, zig-zag order; fast: prescaled, natural order
    HuffmanTable huffmanTables_[8];
    HuffmanDecodeTable* decodeTables_[8] = {};

    // Scan and restart state.
    Scan scan_;
    bool wideReader_ = false;
    int restartInterval_ = 0;
    int restartsLeft_ = 0;
    int nextRestart_ = 0;
    int32_t dcPredictors_[4] = {};
    int eobRun_ = 0;
    uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;

    // Output geometry and row state.
    ScanType scanType_ = kGrey;
    int mcuWidth_ = 8;
    int mcuHeight_ = 8;
    int mcusPerRow_ = 0;
    int mcusPerColumn_ = 0;
    int blocksPerMcu_ = 0;
    int blocksPerMcuRow_ = 0;
    int blockComponent_[6] = {};  // frame component of each block of an output MCU
    int blockH_[6] = {};
    int blockV_[6] = {};
    int linesLeft_ = 0;
    int mcuRowLinesLeft_ = 0;
    int mcuRow_ = 0;
    int lineBytes_ = 0;
    int stride_ = 0;
    int currentRow_ = 0;  // which row buffer holds the line to deliver

    // Working memory (all from allocate()).
    int16_t* coefficients_ = nullptr;  // one 64-coefficient slot per block of an MCU row
    uint8_t* samples_ = nullptr;       // 64 samples per block of an MCU row
    uint8_t* rows_[2] = {};
    int16_t* scratch_ = nullptr;
    int32_t* colorTables_ = nullptr;  // Cr->R, Cb->B, Cr->G, Cb->G, 256 entries each
    uint8_t extents_[kMaxBlocksPerMcuRow];
};
