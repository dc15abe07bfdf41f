/*
 * Turns the decoder's results into English for messages: one function maps an error code to a
 * fixed phrase, the other joins the damage noted during decoding into one line. The two are
 * independent, since damage can be recorded while errorCode stays 0 and the picture is still
 * delivered.
 */
#include "assets/jpeg/jpeg_error.h"

#include <cstdio>

#include "assets/jpeg/jpeg_input.h"

// Returns string literals, so the caller frees nothing and may keep the pointer. The parameter is
// a plain int, which lets errorCode be passed without a cast.
const char* jpegErrorText(int code) {
    switch (code) {
        case kJpegOk: return "no error";
        case kJpegTooManyHuffmanCodes: return "more than 255 codes in a Huffman table";
        case kJpegBadHuffmanSlot: return "Huffman table slot out of range";
        case kJpegBadDhtLength: return "Huffman table segment too short";
        case kJpegBadDqtLength: return "quantisation table segment length below 2";
        case kJpegBadQuantTable: return "quantisation table number above 3";
        case kJpegBadPrecision: return "sample precision not 8 bits";
        case kJpegBadHeight: return "image height not in 1..8192";
        case kJpegBadWidth: return "image width not in 1..8192";
        case kJpegTooManyComponents: return "more than 4 components";
        case kJpegBadSofLength: return "frame header length does not match its components";
        case kJpegBadMarkerLength: return "marker segment length below 2";
        case kJpegBadDriLength: return "restart interval segment length not 4";
        case kJpegBadSosLength: return "bad scan header";
        case kJpegBadSosComponent: return "scan component not in the frame";
        case kJpegArithmetic: return "arithmetic coding is not supported";
        case kJpegUnexpectedMarker: return "unexpected marker";
        case kJpegNoSoi: return "no start-of-image marker";
        case kJpegUnsupportedFrame: return "unsupported frame type";
        case kJpegDqtTooShort: return "quantisation table segment too short";
        case kJpegTooManyAllocations: return "too many allocations";
        case kJpegMissingQuantTable: return "scan component without its quantisation table";
        case kJpegMissingHuffmanTable: return "scan component without its Huffman table";
        case kJpegBadComponentCount: return "component count not 1 or 3";
        case kJpegUnsupportedSampling: return "unsupported sampling factors";
        // decode() returns this code for whatever failure stops it, so a message about the cause
        // needs errorCode rather than decode()'s return value.
        case kJpegDecodeError: return "corrupt entropy-coded data";
        case kJpegBadRestart: return "restart marker missing or out of sequence";
        case kJpegTooManyBlocks: return "too many blocks";
        case kJpegBadSpectralSelection: return "invalid progressive spectral selection";
        case kJpegBadSuccessiveApproximation: return "invalid progressive successive approximation";
        case kJpegStreamError: return "read error";
        case kJpegOutOfMemory: return "out of memory";
        case kJpegSeparateScans: return "sequential file with its components in separate scans";
        case kJpegTooManyScans: return "more progressive scans than any real file uses";
        // Reached by numbers the enum leaves out, such as -214 or -220, and by positive values, so
        // the result is never null.
        default: return "unknown error";
    }
}

// Gives an empty string when no fault is set. Parts appear in the fixed order of the tests below,
// not in the order the damage was met.
std::string jpegDataFaultsText(const JpegDataFaults& faults) {
    std::string text;
    // The separator goes in front of a part only when text already holds one, so a single fault
    // has no stray "; " and two read as "first; second".
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (faults.badHuffmanCode) add("a Huffman code not in its table");
    if (faults.dataEndedInsideScan) add("a marker inside the coded data, before its scan ended");
    if (faults.extraneousBytes > 0) {
        // A one-byte marker such as 0xD9 takes four characters and the terminator; snprintf cuts
        // anything longer to fit the array.
        char marker[8];
        std::snprintf(marker, sizeof marker, "0x%02X", faults.extraneousBefore);
        add(std::to_string(faults.extraneousBytes) + " extraneous bytes before marker " + marker);
    }
    return text;
}
