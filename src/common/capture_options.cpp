/*
 * Sorts an output name into a capture kind: the exact null device first, then the two video
 * endings, and a frame folder for everything else, the empty name included.
 */
#include "common/capture_options.h"

#include <algorithm>
#include <cctype>

namespace {

// Only text is lowered, so suffix must be given in lower case.
bool endsWithNoCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
                      [](char s, char t) { return std::tolower(static_cast<unsigned char>(t)) == s; });
}

}  // namespace

CaptureKind captureKind(const std::string& output) {
    if (output == "/dev/null") return CaptureKind::Discard;
    if (endsWithNoCase(output, ".mp4")) return CaptureKind::Mp4;
    if (endsWithNoCase(output, ".mkv")) return CaptureKind::Mkv;
    return CaptureKind::Frames;
}
