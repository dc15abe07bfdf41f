// Header and marker parsing of JpegDecoder: locating the frame, the table segments, the frame
// and scan headers, and the start of every scan.

#include "assets/jpeg/jpeg_abort.h"
#include "assets/jpeg/jpeg_bits.h"
#include "assets/jpeg/jpeg_decoder.h"
#include "assets/jpeg/jpeg_tables.h"

namespace {

constexpr int kSoi = 0xD8;
constexpr int kEoi = 0xD9;
constexpr int kSos = 0xDA;

// Rounds up for a >= 0 and b > 0: ceilDiv(17, 8) is 3.
int ceilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

// Leaves the input just behind the frame header. Tables that come before the frame are stored on
// the way by processMarkers().
void JpegDecoder::locateFrame() {
    uint8_t previous = input_.nextByte();
    uint8_t current = input_.nextByte();
    if (previous != 0xFF || current != kSoi) {
        // SOI may start at any of the first 512 byte offsets; behind a searched-for SOI the
        // next marker must follow at once.
        bool found = false;
        // A window of two bytes slides one byte at a time, so an FF that ends one pair can still
        // begin the next.
        for (int i = 0; i < 511 && !found; ++i) {
            previous = current;
            current = input_.nextByte();
            found = previous == 0xFF && current == kSoi;
        }
        if (!found) jpegFail(kJpegNoSoi);
        const uint8_t next = input_.nextByte();
        if (next != 0xFF) jpegFail(kJpegNoSoi);
        // The FF goes back because processMarkers() expects to read the start of the marker
        // itself; otherwise it would count the marker code as stray data.
        input_.pushBack(next);
    }
    switch (processMarkers()) {
        case 0xC2:
            progressive = true;
            [[fallthrough]];
        case 0xC0:
        case 0xC1:
            readFrameHeader();
            return;
        case 0xC9:
            // There is no break here or after the other failing cases: the code relies on
            // jpegFail() not returning.
            jpegFail(kJpegArithmetic);
        default:
            jpegFail(kJpegUnsupportedFrame);
    }
}

// Consumes table segments and skips unknown ones until it meets a marker the caller has to act on,
// and returns that code. It ends even on truncated data, since the input then supplies FF D9 and
// the result is kEoi.
int JpegDecoder::processMarkers() {
    // Bytes before a marker other than 0xFF fill are data where a marker should come next.
    int skipped = 0;
    for (;;) {
        uint8_t code = input_.nextByte();
        while (code != 0xFF) {
            ++skipped;
            code = input_.nextByte();
        }
        // Any number of FF bytes may precede a marker code, so the whole run is passed over
        // without being counted.
        do {
            code = input_.nextByte();
        } while (code == 0xFF);
        if (code == 0) {  // a stuffed data byte, not a marker
            // The count carries on across a stuffed pair: 12 FF 00 34 FF DB reports 1 + 2 + 1 = 4
            // bytes before marker DB.
            skipped += 2;
            continue;
        }
        input_.noteExtraneousBytes(skipped, code);
        skipped = 0;
        switch (code) {
            case 0xC4:
                readHuffmanTables();
                break;
            case 0xDB:
                readQuantTables();
                break;
            case 0xDD:
                readRestartInterval();
                break;
            case 0xCC:
                jpegFail(kJpegArithmetic);
            case 0x01:
            case 0xD0: case 0xD1: case 0xD2: case 0xD3:
            case 0xD4: case 0xD5: case 0xD6: case 0xD7:
                // These markers have no length field, so they cannot be passed over like an
                // ordinary segment.
                jpegFail(kJpegUnexpectedMarker);
            case 0xC0: case 0xC1: case 0xC2: case 0xC3:
            case 0xC5: case 0xC6: case 0xC7:
            case 0xC9: case 0xCA: case 0xCB:
            case 0xCD: case 0xCE: case 0xCF:
            case kSoi:
            case kEoi:
            case kSos:
                return code;
            default:
                skipSegment();
                break;
        }
    }
}

// The length field counts its own two bytes, hence the minimum of 2. With length 10 and 3 bytes
// buffered, 3 are skipped at once, the next is taken by nextByte(), which refills the buffer, and
// the remaining 4 are skipped from there.
void JpegDecoder::skipSegment() {
    const int length = input_.nextWord();
    if (length < 2) jpegFail(kJpegBadMarkerLength);
    int left = length - 2;
    while (left > 0) {
        if (input_.remaining == 0) {
            // Past the end of the data this branch takes one synthesised byte per turn, so the
            // loop still finishes.
            input_.nextByte();
            --left;
            continue;
        }
        const int step = left < input_.remaining ? left : input_.remaining;
        input_.position += step;
        input_.remaining -= step;
        left -= step;
    }
}

// Only the shape of the header is checked here. Sampling factors and a component count of 0 or 2
// are judged in setupOutput(), the table number in startScan().
void JpegDecoder::readFrameHeader() {
    const int length = input_.nextWord();
    if (input_.nextByte() != 8) jpegFail(kJpegBadPrecision);
    height = input_.nextWord();
    if (height < 1 || height > kMaxDimension) jpegFail(kJpegBadHeight);
    width = input_.nextWord();
    if (width < 1 || width > kMaxDimension) jpegFail(kJpegBadWidth);
    componentCount = input_.nextByte();
    if (componentCount > 4) jpegFail(kJpegTooManyComponents);
    // The fixed fields take 8 bytes including the length, and each component 3, so three
    // components need 17.
    if (length != 3 * componentCount + 8) jpegFail(kJpegBadSofLength);
    for (int i = 0; i < componentCount; ++i) {
        Component& c = components_[i];
        c.id = input_.nextByte();
        const int sampling = input_.nextByte();
        c.h = sampling >> 4;
        c.v = sampling & 15;
        c.quantTable = input_.nextByte();
    }
}

// One segment may hold several tables, each a header byte followed by 64 entries of one or two
// bytes.
void JpegDecoder::readQuantTables() {
    const int length = input_.nextWord();
    if (length < 2) jpegFail(kJpegBadDqtLength);
    int left = length - 2;
    while (left > 0) {
        const int header = input_.nextByte();
        const int number = header & 15;
        const bool wide = (header >> 4) != 0;
        if (number >= 4) jpegFail(kJpegBadQuantTable);
        const int needed = wide ? 129 : 65;
        if (left < needed) jpegFail(kJpegDqtTooShort);
        // Storage is allocated on the first definition only; a later table with the same number
        // overwrites the entries in place.
        if (!quantTables_[number]) quantTables_[number] = static_cast<uint16_t*>(allocate(64 * sizeof(uint16_t)));
        uint16_t* table = quantTables_[number];
        for (int k = 0; k < 64; ++k) {
            const uint32_t q = wide ? static_cast<uint32_t>(input_.nextWord()) : input_.nextByte();
            // The layout depends on useFastPath: prescaled in natural order for idctFast(), or raw
            // in file order. Nothing records which was stored, so the flag must not change once a
            // table has been read.
            if (useFastPath) {
                const int p = kJpegNaturalOrder[k];
                table[p] = prescaleQuant(q, p);
            } else {
                table[k] = static_cast<uint16_t>(q);
            }
        }
        left -= needed;
    }
}

// Counts go into a local array first, so a segment refused by the checks below leaves the stored
// table untouched.
void JpegDecoder::readHuffmanTables() {
    const int length = input_.nextWord();
    if (length < 2) jpegFail(kJpegBadDhtLength);
    int left = length - 2;
    while (left > 0) {
        const int header = input_.nextByte();
        uint8_t counts[17] = {};
        int total = 0;
        for (int l = 1; l <= 16; ++l) {
            counts[l] = input_.nextByte();
            total += counts[l];
        }
        if (total > 255) jpegFail(kJpegTooManyHuffmanCodes);
        if (left < 17 + total) jpegFail(kJpegBadDhtLength);
        // DC tables take slots 0..3 and AC tables 4..7: header 0x11, AC table 1, gives 1 + 4 = 5.
        const int slot = (header & 15) + 4 * (header >> 4);
        if (slot >= 8) jpegFail(kJpegBadHuffmanSlot);
        HuffmanTable& table = huffmanTables_[slot];
        for (int l = 0; l <= 16; ++l) table.counts[l] = counts[l];
        for (int i = 0; i < total; ++i) table.symbols[i] = input_.nextByte();
        table.present = true;
        left -= 17 + total;
    }
}

void JpegDecoder::readRestartInterval() {
    if (input_.nextWord() != 4) jpegFail(kJpegBadDriLength);
    // An interval of 0 means no restarts; startScan() tests for it.
    restartInterval_ = input_.nextWord();
}

void JpegDecoder::readScanHeader() {
    const int length = input_.nextWord();
    const int count = input_.nextByte();
    // A scan of three components has length 2 * 3 + 6 = 12.
    if (count < 1 || count > 4 || length != 2 * count + 6) jpegFail(kJpegBadSosLength);
    scan_.count = count;
    for (int i = 0; i < count; ++i) {
        const int id = input_.nextByte();
        int index = -1;
        // The scan names components by id; the index of the first match in the frame is what the
        // rest of the decoder uses.
        for (int c = 0; c < componentCount && index < 0; ++c) {
            if (components_[c].id == id) index = c;
        }
        if (index < 0) jpegFail(kJpegBadSosComponent);
        const int tables = input_.nextByte();
        scan_.frameIndex[i] = index;
        scan_.dcTable[i] = tables >> 4;
        scan_.acTable[i] = tables & 15;
    }
    scan_.ss = input_.nextByte();
    scan_.se = input_.nextByte();
    const int approximation = input_.nextByte();
    scan_.ah = approximation >> 4;
    scan_.al = approximation & 15;
    // A sequential scan always covers all 64 coefficients, whatever its header says. Setting the
    // range here also makes startScan() demand both a DC and an AC table.
    if (!progressive) {
        scan_.ss = 0;
        scan_.se = 63;
    }
}

// Needs maxH_ and maxV_ from setupOutput(). For a picture 17 wide with luma h = 2, a luma-only
// scan has 3 blocks per row, while an interleaved scan has 2 MCUs holding 4 luma blocks, the last
// one padding.
void JpegDecoder::computeScanLayout() {
    Scan& s = scan_;
    if (s.count == 1) {
        // A one-component scan is not interleaved: one block per MCU, over that component's
        // own block grid.
        const Component& c = components_[s.frameIndex[0]];
        const int componentWidth = ceilDiv(width * c.h, maxH_);
        const int componentHeight = ceilDiv(height * c.v, maxV_);
        s.mcusPerRow = ceilDiv(componentWidth, 8);
        s.mcusPerColumn = ceilDiv(componentHeight, 8);
        s.blocksPerMcu = 1;
        s.blockScanIndex[0] = 0;
        s.blockH[0] = 0;
        s.blockV[0] = 0;
        return;
    }
    s.mcusPerRow = ceilDiv(ceilDiv(width, 8), maxH_);
    s.mcusPerColumn = ceilDiv(ceilDiv(height, 8), maxV_);
    int n = 0;
    // Blocks follow the order of the coded data: component by component as the scan lists them,
    // each row by row.
    for (int i = 0; i < s.count; ++i) {
        const Component& c = components_[s.frameIndex[i]];
        for (int v = 0; v < c.v; ++v) {
            for (int h = 0; h < c.h; ++h) {
                s.blockScanIndex[n] = static_cast<uint8_t>(i);
                s.blockH[n] = static_cast<uint8_t>(h);
                s.blockV[n] = static_cast<uint8_t>(v);
                ++n;
            }
        }
    }
    s.blocksPerMcu = n;
}

// Returns false at the end of the image, otherwise true with the input at the scan's coded data
// and the per-scan state reset.
bool JpegDecoder::startScan() {
    const int marker = processMarkers();
    if (marker == kEoi) return false;
    if (marker != kSos) jpegFail(kJpegUnexpectedMarker);
    readScanHeader();
    if (!progressive) {
        // One interleaved scan carries the whole picture; a file that spreads its components
        // over several sequential scans is not decoded.
        bool whole = scan_.count == componentCount;
        for (int i = 0; i < scan_.count && whole; ++i) whole = scan_.frameIndex[i] == i;
        if (!whole) jpegFail(kJpegSeparateScans);
    }
    computeScanLayout();
    for (int i = 0; i < scan_.count; ++i) {
        const int dc = scan_.dcTable[i];
        const int ac = scan_.acTable[i];
        // A table is required only if the scan uses it, so a progressive DC scan passes without an
        // AC table. The range test comes first because the numbers can be as high as 15.
        if (scan_.ss == 0 && (dc > 3 || !huffmanTables_[dc].present)) jpegFail(kJpegMissingHuffmanTable);
        if (scan_.se > 0 && (ac > 3 || !huffmanTables_[ac + 4].present)) jpegFail(kJpegMissingHuffmanTable);
    }
    // Rebuilt for every scan, since a segment between two scans may have replaced a table; the
    // storage is reused.
    for (int slot = 0; slot < 8; ++slot) {
        if (!huffmanTables_[slot].present) continue;
        if (!decodeTables_[slot]) decodeTables_[slot] = static_cast<HuffmanDecodeTable*>(allocate(sizeof(HuffmanDecodeTable)));
        buildHuffmanDecodeTable(huffmanTables_[slot], *decodeTables_[slot]);
    }
    for (int i = 0; i < scan_.count; ++i) {
        const int table = components_[scan_.frameIndex[i]].quantTable;
        if (table > 3 || !quantTables_[table]) jpegFail(kJpegMissingQuantTable);
    }
    // DC values are coded as differences, so each scan starts again from 0.
    for (int32_t& predictor : dcPredictors_) predictor = 0;
    eobRun_ = 0;
    if (restartInterval_) {
        restartsLeft_ = restartInterval_;
        nextRestart_ = 0;
    }
    wideReader_ = !progressive && useFastPath && allowWideReader;
    // Cleared so that endCodedSegment() judges this scan only by its own fill bytes.
    input_.fillBytesAfterMarker = 0;
    primeBits();
    return true;
}
