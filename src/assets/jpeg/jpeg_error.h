#pragma once
// The decoder's error codes. Every error is final: the first code is kept.

#include <string>

enum JpegError : int {
    kJpegOk = 0,
    kJpegTooManyHuffmanCodes = -200,
    kJpegBadHuffmanSlot = -201,
    kJpegBadDhtLength = -202,
    kJpegBadDqtLength = -203,
    kJpegBadQuantTable = -204,
    kJpegBadPrecision = -205,
    kJpegBadHeight = -206,
    kJpegBadWidth = -207,
    kJpegTooManyComponents = -208,
    kJpegBadSofLength = -209,
    kJpegBadMarkerLength = -210,
    kJpegBadDriLength = -211,
    kJpegBadSosLength = -212,
    kJpegBadSosComponent = -213,
    kJpegArithmetic = -215,
    kJpegUnexpectedMarker = -216,
    kJpegNoSoi = -217,
    kJpegUnsupportedFrame = -218,
    kJpegDqtTooShort = -219,
    kJpegTooManyAllocations = -221,
    kJpegMissingQuantTable = -222,
    kJpegMissingHuffmanTable = -223,
    kJpegBadComponentCount = -225,
    kJpegUnsupportedSampling = -226,
    kJpegDecodeError = -227,
    kJpegBadRestart = -228,
    kJpegTooManyBlocks = -229,
    kJpegBadSpectralSelection = -230,
    kJpegBadSuccessiveApproximation = -231,
    kJpegStreamError = -232,
    kJpegOutOfMemory = -233,
    // A sequential file whose first scan does not hold every component in frame order (its
    // components are spread over several scans), which this decoder does not assemble.
    kJpegSeparateScans = -234,
    // A progressive file with more scans than JpegDecoder::kMaxProgressiveScans. Every scan
    // visits every block of its components, so a small file of empty scans with a large
    // header would otherwise cost time without bound.
    kJpegTooManyScans = -235,
};

// A short English text for a code, for messages.
const char* jpegErrorText(int code);

// What damaged data a decoder met, in words, for messages: "a Huffman code not in its table;
// 3 extraneous bytes before marker 0xD9".
struct JpegDataFaults;
std::string jpegDataFaultsText(const JpegDataFaults& faults);
