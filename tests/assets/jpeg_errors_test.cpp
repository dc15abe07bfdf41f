// Every error code a file can provoke, each from a small fixture that differs from a good
// file in one place, with the stage that reports it; and the rules that hold after an error.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "assets/jpeg_fixtures.h"
#include "assets/jpeg_segments.h"

namespace {

using jpegtest::Segment;
using Bytes = std::vector<uint8_t>;

// The earliest call at which a fixture's error may show. For kConstruction the constructor already
// sets errorCode; for kBegin the constructor must leave it 0 and begin() returns -1; for kDecode
// begin() must succeed and a later decode() fails.
enum Stage { kConstruction, kBegin, kDecode };

const char* stageName(Stage s) { return s == kConstruction ? "construction" : (s == kBegin ? "begin" : "decode"); }

// With EncodeOptions' default 2x2 luma sampling an MCU covers 16x16 pixels, so this picture has 3
// x 2 = 6 MCUs. A restart interval of 1 therefore puts five restart markers in the data, RST0 to
// RST4.
Bytes baseline(int restartInterval = 0) {
    jpegtest::EncodeOptions o;
    o.restartInterval = restartInterval;
    return jpegtest::encode(jpegtest::makePicture(48, 32, 3), o);
}

// libjpeg's simple progression writes several scans, the first for DC and the next for AC. The
// fixtures pick one of them by its zero-based position among the SOS segments.
Bytes progressiveFile() {
    jpegtest::EncodeOptions o;
    o.progressive = true;
    return jpegtest::encode(jpegtest::makePicture(48, 32, 3), o);
}

// The base file with one change made to its segments.
Bytes edited(const Bytes& file, const std::function<void(std::vector<Segment>&)>& change) {
    // The change may leave segments inconsistent on purpose. Payloads start after the two length
    // bytes, so index 0 of a frame header is its precision.
    auto segments = jpegtest::split(file);
    change(segments);
    return jpegtest::join(segments);
}

// Puts a segment right before the frame header.
void insertBeforeFrame(std::vector<Segment>& segments, const Segment& s) {
    for (size_t i = 0; i < segments.size(); ++i) {
        // The range C0 to CF holds the frame headers, but C4 (DHT) and CC (arithmetic
        // conditioning) share it and must not be taken for one. Landing before the frame matters:
        // the constructor meets the segment there, so its error belongs to kConstruction. Without
        // a frame header nothing is inserted.
        if (segments[i].marker >= 0xC0 && segments[i].marker <= 0xCF && segments[i].marker != 0xC4 && segments[i].marker != 0xCC) {
            segments.insert(segments.begin() + static_cast<long>(i), s);
            return;
        }
    }
}

Segment standaloneMarker(uint8_t marker) {
    Segment s;
    s.marker = marker;
    // Markers such as RSTn, TEM and EOI have no length field or payload; writing one would put
    // extra bytes after the marker.
    s.hasLength = false;
    return s;
}

// Builds a DHT payload: class in the high nibble and table id in the low one, sixteen counts for
// code lengths 1 to 16, then the symbols. The symbol number is separate from the counts so that
// the two can disagree: {{2, 3}} with 2 symbols announces three codes but supplies two.
Bytes huffmanCounts(int classAndId, std::initializer_list<std::pair<int, int>> lengthCounts, int symbols) {
    Bytes payload(17, 0);
    payload[0] = static_cast<uint8_t>(classAndId);
    // A count is one byte, so 256 codes have to be spread over two lengths, as in {{15, 1}, {16,
    // 255}}. Lengths outside 1 to 16 would overwrite the class byte or leave the array.
    for (auto [length, count] : lengthCounts) payload[length] = static_cast<uint8_t>(count);
    for (int i = 0; i < symbols; ++i) payload.push_back(static_cast<uint8_t>(i));
    return payload;
}

// A hand-made 8x8 grey file whose only AC code is ZRL: the fourth run of 16 zeros passes
// coefficient 63.
Bytes runPastEnd() {
    Bytes f = {0xFF, 0xD8};
    auto add = [&f](uint8_t marker, Bytes payload) {
        const Bytes part = jpegtest::join({jpegtest::segment(marker, std::move(payload))});
        f.insert(f.end(), part.begin(), part.end());
    };
    // One byte for precision and table id, then 64 steps of 1. The zero put in the first byte
    // selects 8-bit entries and table 0.
    Bytes dqt(65, 1);
    dqt[0] = 0;
    add(0xDB, dqt);
    // Precision 8, height 8, width 8, one component: id 1, sampling 1x1, quantisation table 0. One
    // block is the whole picture.
    add(0xC0, {8, 0, 8, 0, 8, 1, 1, 0x11, 0});
    Bytes dc(17, 0), ac(17, 0);
    // Index 0 is the class and id, so index 1 counts the codes of length 1; a single such code is
    // the bit "0".
    dc[1] = 1;
    dc.push_back(0x00);  // the one DC code "0": difference 0
    ac[0] = 0x10;
    ac[1] = 1;
    ac.push_back(0xF0);  // the one AC code "0": sixteen zeros
    add(0xC4, dc);
    add(0xC4, ac);
    add(0xDA, {1, 1, 0x00, 0, 63, 0});
    // The first zero bit is the DC code and each further one is a ZRL. The position goes from 1 to
    // 17, 33, 49 and then 65, so the error comes after five of the eight bits.
    f.push_back(0x00);
    f.push_back(0xFF);
    f.push_back(0xD9);
    return f;
}

// A hand-made 8x8 grey progressive file: a DC scan, then one AC scan over coefficients
// ss..se with successive approximation (ah, al) whose entropy-coded data is `data`. The AC
// table has the given symbols with codes of lengths 1, 2, 3, ...
Bytes progressiveByHand(std::initializer_list<uint8_t> acSymbols, int ss, int se, int ah, int al, Bytes data) {
    // Everything up to the AC scan is well formed, so an error can only come from the scan
    // parameters or `data`. With symbol 0x51 and ss 60, for instance, a run of five zeros would
    // cover 60 to 64, one position too many.
    Bytes f = {0xFF, 0xD8};
    auto add = [&f](uint8_t marker, Bytes payload) {
        const Bytes part = jpegtest::join({jpegtest::segment(marker, std::move(payload))});
        f.insert(f.end(), part.begin(), part.end());
    };
    Bytes dqt(65, 1);
    dqt[0] = 0;
    add(0xDB, dqt);
    add(0xC2, {8, 0, 8, 0, 8, 1, 1, 0x11, 0});
    Bytes dc(17, 0), ac(17, 0);
    dc[1] = 1;
    dc.push_back(0x00);  // the one DC code "0": difference 0
    ac[0] = 0x10;
    int length = 1;
    for (uint8_t symbol : acSymbols) {
        // One code per length gives the canonical codes "0", "10", "110" and so on, in the order
        // of the symbols. With {0x00, 0x02}, data 0x80 begins with the bits 10 and so selects
        // 0x02. More than 16 symbols would write past the counts.
        ac[static_cast<size_t>(length++)] = 1;
        ac.push_back(symbol);
    }
    add(0xC4, dc);
    add(0xC4, ac);
    // Spectral range 0 to 0 makes this the DC scan, which a progressive file has to send before a
    // component's AC scans.
    add(0xDA, {1, 1, 0x00, 0, 0, 0});
    f.push_back(0x00);  // the DC code "0", then padding
    add(0xDA, {1, 1, 0x00, static_cast<uint8_t>(ss), static_cast<uint8_t>(se), static_cast<uint8_t>(ah << 4 | al)});
    // The data goes in as it is, without byte stuffing, so an 0xFF in it would need its own 0x00
    // after it to avoid reading as a marker.
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(0xFF);
    f.push_back(0xD9);
    return f;
}

// The file is made by a function, so it is encoded only when a test asks for it. The name becomes
// part of the test's name and so must be unique and hold only letters, digits and underscores.
struct ErrorCase {
    const char* name;
    std::function<Bytes()> make;
    int code;
    Stage stage;
};

// GoogleTest prints parameters through this operator; without it a failure would show the struct
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.name; }

const std::vector<ErrorCase>& errorCases() {
    // A local static is built on the first call, so the list is ready whether the suite's
    // registration or another test asks first.
    static const std::vector<ErrorCase> cases = {
        {"dht_more_than_255_codes",
         [] { return edited(baseline(), [](auto& s) { insertBeforeFrame(s, jpegtest::segment(0xC4, huffmanCounts(0x00, {{15, 1}, {16, 255}}, 256))); }); },
         kJpegTooManyHuffmanCodes, kConstruction},
        {"dht_slot_8",
         [] { return edited(baseline(), [](auto& s) { insertBeforeFrame(s, jpegtest::segment(0xC4, huffmanCounts(0x14, {{1, 1}}, 1))); }); },
         kJpegBadHuffmanSlot, kConstruction},
        {"dht_too_short_for_its_symbols",
         [] { return edited(baseline(), [](auto& s) { insertBeforeFrame(s, jpegtest::segment(0xC4, huffmanCounts(0x00, {{2, 3}}, 2))); }); },
         kJpegBadDhtLength, kConstruction},
        {"dht_length_below_2",
         [] {
             return edited(baseline(), [](auto& s) {
                 Segment d = jpegtest::segment(0xC4, {});
                 // The length field counts its own two bytes, so 2 is the smallest value that can
                 // be right, even for an empty payload.
                 d.lengthOverride = 1;
                 insertBeforeFrame(s, d);
             });
         },
         kJpegBadDhtLength, kConstruction},
        {"dqt_length_below_2",
         [] {
             return edited(baseline(), [](auto& s) {
                 Segment d = jpegtest::segment(0xDB, {});
                 d.lengthOverride = 1;
                 insertBeforeFrame(s, d);
             });
         },
         kJpegBadDqtLength, kConstruction},
        {"dqt_table_4",
         [] {
             return edited(baseline(), [](auto& s) {
                 Bytes table(65, 1);
                 // Precision 0 and table id 4, while ids run from 0 to 3. The payload has the full
                 // 65 bytes, so its length is not at fault.
                 table[0] = 4;
                 insertBeforeFrame(s, jpegtest::segment(0xDB, table));
             });
         },
         kJpegBadQuantTable, kConstruction},
        {"dqt_too_short",
         [] { return edited(baseline(), [](auto& s) { insertBeforeFrame(s, jpegtest::segment(0xDB, Bytes(61, 1))); }); },
         kJpegDqtTooShort, kConstruction},
        {"dqt_16_bit_too_short",
         [] {
             return edited(baseline(), [](auto& s) {
                 Bytes table(100, 1);
                 // 0x10 means 16-bit entries for table 0. These need 1 + 64 * 2 = 129 bytes, and
                 // 100 are given, which would be enough for an 8-bit table.
                 table[0] = 0x10;
                 insertBeforeFrame(s, jpegtest::segment(0xDB, table));
             });
         },
         kJpegDqtTooShort, kConstruction},
        {"precision_12",
         [] { return edited(baseline(), [](auto& s) { jpegtest::find(s, 0xC0)->payload[0] = 12; }); }, kJpegBadPrecision,
         kConstruction},
        {"height_0",
         [] {
             return edited(baseline(), [](auto& s) {
                 auto& p = jpegtest::find(s, 0xC0)->payload;
                 p[1] = p[2] = 0;
             });
         },
         kJpegBadHeight, kConstruction},
        {"width_8193",
         [] {
             return edited(baseline(), [](auto& s) {
                 auto& p = jpegtest::find(s, 0xC0)->payload;
                 // 0x2001 is 8193, one more than the largest accepted width.
                 p[3] = 0x20;
                 p[4] = 0x01;
             });
         },
         kJpegBadWidth, kConstruction},
        {"five_components",
         [] {
             return edited(baseline(), [](auto& s) {
                 auto& p = jpegtest::find(s, 0xC0)->payload;
                 p[5] = 5;
                 // Two more three-byte entries bring the payload to 6 + 3 * 5 = 21 bytes, matching
                 // the count of five, so the component count is reported and not a wrong frame
                 // length.
                 p.insert(p.end(), {4, 0x11, 0, 5, 0x11, 0});
             });
         },
         kJpegTooManyComponents, kConstruction},
        {"frame_length_wrong",
         [] { return edited(baseline(), [](auto& s) { jpegtest::find(s, 0xC0)->payload.push_back(0); }); }, kJpegBadSofLength,
         kConstruction},
        {"segment_length_below_2",
         [] {
             return edited(baseline(), [](auto& s) {
                 Segment app = jpegtest::segment(0xE1, {});
                 app.lengthOverride = 1;
                 insertBeforeFrame(s, app);
             });
         },
         kJpegBadMarkerLength, kConstruction},
        {"dri_length_5",
         [] { return edited(baseline(), [](auto& s) { insertBeforeFrame(s, jpegtest::segment(0xDD, {0, 4, 0})); }); },
         kJpegBadDriLength, kConstruction},
        {"sos_without_components",
         [] { return edited(baseline(), [](auto& s) { jpegtest::find(s, 0xDA)->payload = {0, 0, 63, 0}; }); }, kJpegBadSosLength,
         kBegin},
        {"sos_length_wrong",
         [] { return edited(baseline(), [](auto& s) { jpegtest::find(s, 0xDA)->payload.push_back(0); }); }, kJpegBadSosLength,
         kBegin},
        {"sos_unknown_component",
         [] { return edited(baseline(), [](auto& s) { jpegtest::find(s, 0xDA)->payload[1] = 99; }); }, kJpegBadSosComponent,
         kBegin},
        {"arithmetic_frame",
         [] { return edited(baseline(), [](auto& s) { jpegtest::find(s, 0xC0)->marker = 0xC9; }); }, kJpegArithmetic,
         kConstruction},
        {"arithmetic_conditioning",
         [] { return edited(baseline(), [](auto& s) { insertBeforeFrame(s, jpegtest::segment(0xCC, {0x00, 0x10})); }); },
         kJpegArithmetic, kConstruction},
        {"restart_marker_outside_data",
         [] { return edited(baseline(), [](auto& s) { insertBeforeFrame(s, standaloneMarker(0xD3)); }); },
         kJpegUnexpectedMarker, kConstruction},
        {"tem_marker", [] { return edited(baseline(), [](auto& s) { insertBeforeFrame(s, standaloneMarker(0x01)); }); },
         kJpegUnexpectedMarker, kConstruction},
        {"no_scan",
         [] {
             return edited(baseline(), [](auto& s) {
                 while (s.size() > 1 && s[s.size() - 1].marker != 0xDA) s.pop_back();
                 // The loop stops with the scan header last, and EOI takes its place. The frame is
                 // still intact, so construction succeeds and begin() is the one to miss the scan.
                 s.back() = standaloneMarker(0xD9);
             });
         },
         kJpegUnexpectedMarker, kBegin},
        {"junk_512_bytes",
         [] {
             // Puts SOI at offset 512, just outside the searched range. The filler has no 0xFF and
             // cannot look like a marker.
             Bytes f(512, 0x20);
             const Bytes b = baseline();
             f.insert(f.end(), b.begin(), b.end());
             return f;
         },
         kJpegNoSoi, kConstruction},
        {"not_a_jpeg", [] { return Bytes{'P', '6', '\n', '1', ' ', '1', '\n', '2', '5', '5', '\n', 0, 0, 0}; }, kJpegNoSoi,
         kConstruction},
        {"searched_soi_without_marker",
         [] { return Bytes{1, 2, 3, 0xFF, 0xD8, 0x00, 0xFF, 0xD9}; }, kJpegNoSoi, kConstruction},
        {"lossless_frame", [] { return edited(baseline(), [](auto& s) { jpegtest::find(s, 0xC0)->marker = 0xC3; }); },
         kJpegUnsupportedFrame, kConstruction},
        {"scan_before_frame",
         [] {
             return edited(baseline(), [](auto& s) {
                 // Copies the scan header, so the original also stays in its place after the
                 // frame.
                 Segment sos = *jpegtest::find(s, 0xDA);
                 insertBeforeFrame(s, sos);
             });
         },
         kJpegUnsupportedFrame, kConstruction},
        {"missing_quant_table",
         [] { return edited(baseline(), [](auto& s) { jpegtest::find(s, 0xC0)->payload[8] = 3; }); }, kJpegMissingQuantTable,
         kBegin},
        {"missing_huffman_table",
         [] { return edited(baseline(), [](auto& s) { jpegtest::find(s, 0xDA)->payload[2] = 0x03; }); },
         kJpegMissingHuffmanTable, kBegin},
        {"two_components",
         [] {
             return edited(baseline(), [](auto& s) {
                 auto& frame = jpegtest::find(s, 0xC0)->payload;
                 frame[5] = 2;
                 // Dropping the last three-byte entry keeps the frame length right for two
                 // components. The scan is rewritten to match, 4 + 2 * 2 = 8 bytes, leaving the
                 // number of components as the only fault.
                 frame.resize(frame.size() - 3);
                 auto& scan = jpegtest::find(s, 0xDA)->payload;
                 scan = {2, scan[1], scan[2], scan[3], scan[4], 0, 63, 0};
             });
         },
         kJpegBadComponentCount, kBegin},
        {"chroma_sampled_2x1",
         [] { return edited(baseline(), [](auto& s) { jpegtest::find(s, 0xC0)->payload[10] = 0x21; }); },
         kJpegUnsupportedSampling, kBegin},
        {"luma_sampled_3x1",
         [] { return edited(baseline(), [](auto& s) { jpegtest::find(s, 0xC0)->payload[7] = 0x31; }); },
         kJpegUnsupportedSampling, kBegin},
        {"run_past_coefficient_63", runPastEnd, kJpegDecodeError, kDecode},
        // Progressive scans are all decoded by begin().
        {"progressive_first_ac_zero_runs_past_63",  // four runs of sixteen zeros from coefficient 1
         [] { return progressiveByHand({0xF0}, 1, 63, 0, 0, {0x00}); }, kJpegDecodeError, kBegin},
        {"progressive_first_ac_run_past_63",  // five zeros then a value, from coefficient 60
         [] { return progressiveByHand({0x51}, 60, 63, 0, 0, {0x00}); }, kJpegDecodeError, kBegin},
        {"progressive_refinement_size_2",  // code "10": run 0, size 2
         [] { return progressiveByHand({0x00, 0x02}, 1, 63, 1, 0, {0x80}); }, kJpegDecodeError, kBegin},
        {"progressive_refinement_run_past_63",  // five zero-history positions wanted, four left
         [] { return progressiveByHand({0x51}, 60, 63, 1, 0, {0x00}); }, kJpegDecodeError, kBegin},
        {"restart_out_of_sequence",
         [] {
             Bytes f = baseline(1);
             // The second restart marker in the data: RST1 becomes RST2.
             int seen = 0;
             for (size_t i = 0; i + 1 < f.size(); ++i) {
                 // Entropy-coded data follows 0xFF with 0x00, so these pairs are real restart
                 // markers. The counter comes last in the condition and moves only when the rest
                 // has matched.
                 if (f[i] == 0xFF && f[i + 1] >= 0xD0 && f[i + 1] <= 0xD7 && ++seen == 2) {
                     f[i + 1] = 0xD2;
                     break;
                 }
             }
             return f;
         },
         kJpegBadRestart, kDecode},
        {"spectral_selection_reversed",
         [] {
             return edited(progressiveFile(), [](auto& s) {
                 auto& scan = jpegtest::find(s, 0xDA, 1)->payload;  // an AC scan
                 const size_t n = scan.size();
                 // A scan header ends with Ss, Se and the Ah/Al byte, so counting from the end
                 // works for any number of components. Here the band would run from 5 down to 2.
                 scan[n - 3] = 5;
                 scan[n - 2] = 2;
             });
         },
         kJpegBadSpectralSelection, kBegin},
        {"dc_scan_with_ac",
         [] {
             return edited(progressiveFile(), [](auto& s) {
                 // An AC scan made to start at 0: a DC scan that also carries AC bands.
                 auto& scan = jpegtest::find(s, 0xDA, 1)->payload;
                 // Only Ss changes; Se keeps its non-zero value, and a progressive scan starting
                 // at 0 may not go beyond 0.
                 scan[scan.size() - 3] = 0;
             });
         },
         kJpegBadSpectralSelection, kBegin},
        {"successive_approximation_gap",
         [] {
             return edited(progressiveFile(), [](auto& s) {
                 auto& scan = jpegtest::find(s, 0xDA, 0)->payload;
                 // A refinement scan adds exactly one bit, so Ah must be Al + 1; going from 2 to 0
                 // skips one.
                 scan[scan.size() - 1] = 0x20;  // Ah 2, Al 0
             });
         },
         kJpegBadSuccessiveApproximation, kBegin},
        {"components_in_separate_scans",
         [] {
             return edited(baseline(), [](auto& s) {
                 auto& scan = jpegtest::find(s, 0xDA)->payload;
                 // One of the three components, with a header length that fits (4 + 2 = 6). JPEG
                 // allows this layout, but the decoder reports it as an error of its own.
                 scan = {1, scan[1], scan[2], 0, 63, 0};
             });
         },
         kJpegSeparateScans, kBegin},
    };
    return cases;
}

class JpegErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JpegErrors, CodeIsReportedAtItsStageAndIsFinal) {
    const ErrorCase& c = GetParam();
    const Bytes file = c.make();
    // Headers and entropy coding are the same for both transforms, so each fixture must give the
    // same code either way.
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "exact");
        JpegMemoryStream stream(file.data(), file.size());
        JpegDecoder decoder(&stream, fast);
        const uint8_t* line = nullptr;
        int length = 0;
        if (c.stage == kConstruction) {
            EXPECT_EQ(decoder.errorCode, c.code);
        } else {
            // Stops here if the constructor has already failed; otherwise a fixture that breaks
            // too early could still pass on its code alone.
            ASSERT_EQ(decoder.errorCode, 0);
            const int begun = decoder.begin();
            if (c.stage == kBegin) {
                EXPECT_EQ(begun, -1);
                EXPECT_EQ(decoder.errorCode, c.code);
            } else {
                ASSERT_EQ(begun, 0);
                int result = 0;
                int lines = 0;
                while ((result = decoder.decode(line, length)) == 0) ++lines;
                // The failing decode() returns the general kJpegDecodeError, while errorCode holds
                // the exact cause, such as kJpegBadRestart for the swapped restart marker.
                EXPECT_EQ(result, kJpegDecodeError);
                EXPECT_EQ(decoder.errorCode, c.code);
                // Fewer lines than the height shows that decoding stopped at the damage, not at
                // the end of a complete picture.
                EXPECT_LT(lines, decoder.height);
            }
        }
        // An error is final: the first code stays and nothing decodes any more.
        EXPECT_EQ(decoder.begin(), -1);
        EXPECT_EQ(decoder.decode(line, length), -1);
        EXPECT_EQ(decoder.errorCode, c.code) << stageName(c.stage);
    }
}

// The prefix names this suite Fixtures/JpegErrors, which keeps it apart from the plain JpegErrors
// tests below; GoogleTest does not let one suite mix fixture classes.
INSTANTIATE_TEST_SUITE_P(Fixtures, JpegErrors, ::testing::ValuesIn(errorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(JpegErrors, EveryCodeAFileCanProvokeIsCovered) {
    // -221 (allocation slots), -229 (blocks per row, buffer addresses) and -233 (no memory)
    // cannot be reached from a file within the 8192x8192 limit; -232 comes from the stream.
    std::set<int> covered;
    for (const ErrorCase& c : errorCases()) covered.insert(c.code);
    // The codes are negative, so the loop counts down. A code added beyond either bound is not
    // checked until the bound moves with it.
    for (int code = kJpegTooManyHuffmanCodes; code >= kJpegSeparateScans; --code) {
        // Numbers inside the range without a text of their own are unassigned. The std::string
        // makes this compare characters, not pointers.
        if (std::string(jpegErrorText(code)) == "unknown error") continue;
        if (code == kJpegTooManyAllocations || code == kJpegTooManyBlocks || code == kJpegOutOfMemory ||
            code == kJpegStreamError) {
            continue;
        }
        EXPECT_TRUE(covered.count(code)) << "no fixture for " << code << " (" << jpegErrorText(code) << ")";
    }
}

TEST(JpegErrors, ReadErrorOfTheStream) {
    // Reading a directory fails in fread with the error indicator set.
    JpegFileStream stream;
    // On Linux a directory can be opened for reading and fails only on the first read. The
    // assertion below ends the test where opening it fails.
    stream.open(std::filesystem::temp_directory_path().c_str());
    ASSERT_NE(stream.file, nullptr);
    JpegDecoder decoder(&stream, true);
    // The constructor already reads from the stream, so the error is there without begin().
    EXPECT_EQ(decoder.errorCode, kJpegStreamError);
}

TEST(JpegErrors, SoiFoundWithinTheFirst512Bytes) {
    // The filler moves SOI to offset 300, and all 32 lines must still arrive.
    Bytes f(300, 0x20);
    const Bytes b = baseline();
    f.insert(f.end(), b.begin(), b.end());
    const jpegtest::Decoded d = jpegtest::decodeBytes(f, true);
    EXPECT_EQ(d.errorCode, 0);
    EXPECT_EQ(d.linesDelivered, 32);
    // SOI fills bytes 510 and 511, the last place where both fit in the first 512. Together with
    // junk_512_bytes this fixes the limit from both sides.
    Bytes last(510, 0x20);
    last.insert(last.end(), b.begin(), b.end());
    EXPECT_EQ(jpegtest::decodeBytes(last, true).linesDelivered, 32);  // SOI at offset 510
}

}  // namespace
