#pragma once
// Cuts a JPEG file into its marker segments and entropy-coded data, so tests can change one
// field, drop or add a segment, and put the file back together.

#include <cstdint>
#include <vector>

namespace jpegtest {

struct Segment {
    uint8_t marker = 0;           // 0 for entropy-coded data
    std::vector<uint8_t> payload; // bytes after the length field (all bytes for data)
    int lengthOverride = -1;      // written instead of the true length when >= 0
    bool hasLength = true;        // false for SOI, EOI, RSTn-free markers without a length
};

inline bool standalone(uint8_t marker) { return marker == 0xD8 || marker == 0xD9 || marker == 0x01; }

inline std::vector<Segment> split(const std::vector<uint8_t>& file) {
    std::vector<Segment> segments;
    size_t i = 0;
    while (i + 1 < file.size()) {
        if (file[i] != 0xFF) break;
        const uint8_t marker = file[i + 1];
        i += 2;
        Segment s;
        s.marker = marker;
        if (standalone(marker)) {
            s.hasLength = false;
            segments.push_back(s);
            if (marker == 0xD9) break;
            continue;
        }
        const size_t length = (static_cast<size_t>(file[i]) << 8) | file[i + 1];
        s.payload.assign(file.begin() + static_cast<long>(i + 2), file.begin() + static_cast<long>(i + length));
        i += length;
        segments.push_back(s);
        if (marker == 0xDA) {
            // Entropy-coded data runs to the first marker that is neither stuffing nor RSTn.
            Segment data;
            data.hasLength = false;
            while (i < file.size()) {
                if (file[i] == 0xFF && i + 1 < file.size() && file[i + 1] != 0 && (file[i + 1] < 0xD0 || file[i + 1] > 0xD7)) break;
                data.payload.push_back(file[i++]);
            }
            segments.push_back(data);
        }
    }
    return segments;
}

inline std::vector<uint8_t> join(const std::vector<Segment>& segments) {
    std::vector<uint8_t> file;
    for (const Segment& s : segments) {
        if (s.marker != 0) {
            file.push_back(0xFF);
            file.push_back(s.marker);
        }
        if (s.marker != 0 && s.hasLength) {
            const int length = s.lengthOverride >= 0 ? s.lengthOverride : static_cast<int>(s.payload.size()) + 2;
            file.push_back(static_cast<uint8_t>(length >> 8));
            file.push_back(static_cast<uint8_t>(length));
        }
        file.insert(file.end(), s.payload.begin(), s.payload.end());
    }
    return file;
}

inline Segment* find(std::vector<Segment>& segments, uint8_t marker, int which = 0) {
    for (Segment& s : segments) {
        if (s.marker == marker && which-- == 0) return &s;
    }
    return nullptr;
}

inline Segment segment(uint8_t marker, std::vector<uint8_t> payload) {
    Segment s;
    s.marker = marker;
    s.payload = std::move(payload);
    return s;
}

}  // namespace jpegtest
