// Damaged entropy-coded data against libjpeg-turbo: files encoded by libjpeg-turbo are damaged
// at places drawn from a seed the test prints (runs of bytes overwritten, single bits flipped,
// scans cut short), then decoded by both. Where libjpeg-turbo warns that the data is corrupt
// (or gives up on it), this decoder must say so too (a fault, a cut file or an error), and
// where libjpeg-turbo decodes without a word, this decoder must stay quiet, with three kinds
// of case told apart and counted, each a known difference of the two decoders:
//   - this decoder stops with an error where a run of zeros or a DC size runs past what a
//     block holds, which libjpeg-turbo decodes on without a word (kept: such data cannot be
//     a JPEG's, and the show ends with a message rather than use it);
//   - only a few data bytes (at most 8) are said to be left before a marker, by one decoder
//     and not the other: which bytes were left depends on how far each bit reader had read
//     ahead (libjpeg-turbo holds up to 64 bits, this decoder's progressive reader 32), and
//     after damage the two may stop a few bytes apart;
//   - only this decoder met a code that is in no table: libjpeg-turbo's fast decoding path
//     takes such a code as symbol 0 without a warning (and the two skip different numbers of
//     bits over it, so what follows may differ too).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "jpeg_fixtures.h"
#include "jpeg_segments.h"

namespace {

using namespace jpegtest;

struct SourceFile {
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<SourceFile> sourceFiles() {
    const Picture colour = makePicture(96, 80, 3, 7);
    const Picture grey = makePicture(72, 56, 1, 9);
    EncodeOptions restarts;
    restarts.restartInterval = 3;
    EncodeOptions progressive;
    progressive.progressive = true;
    EncodeOptions progressiveRestarts = progressive;
    progressiveRestarts.restartInterval = 2;
    EncodeOptions optimized;
    optimized.optimize = true;
    optimized.lumaV = 1;
    return {{"baseline 2x2", encode(colour)},
            {"baseline, restart every 3 MCUs", encode(colour, restarts)},
            {"optimized 2x1", encode(colour, optimized)},
            {"progressive", encode(colour, progressive)},
            {"progressive, restart every 2 MCUs", encode(colour, progressiveRestarts)},
            {"greyscale", encode(grey)}};
}

// Where the entropy-coded data of each scan lies: [begin, end) byte offsets in the file.
std::vector<std::pair<size_t, size_t>> scanDataRanges(const std::vector<uint8_t>& file) {
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t offset = 0;
    for (const Segment& s : split(file)) {
        if (s.marker != 0) {
            offset += 2 + (s.hasLength ? 2 + s.payload.size() : 0);
        } else {
            ranges.emplace_back(offset, offset + s.payload.size());
            offset += s.payload.size();
        }
    }
    return ranges;
}

enum class Damage { kOverwrittenRun, kFlippedBit, kCutScan };
const char* damageName(Damage d) {
    return d == Damage::kOverwrittenRun ? "run overwritten" : d == Damage::kFlippedBit ? "bit flipped" : "scan cut";
}

struct Outcome {
    bool libjpegSpoke = false;  // a warning, or an error that stopped it
    std::string libjpegWhat;
    bool oursSpoke = false;
    std::string oursWhat;
};

struct LibjpegErrors : jpeg_error_mgr {
    std::string said;
};

[[noreturn]] void libjpegStops(j_common_ptr common) {
    char text[JMSG_LENGTH_MAX];
    common->err->format_message(common, text);
    static_cast<LibjpegErrors*>(common->err)->said += std::string("error: ") + text;
    throw std::runtime_error(text);
}

void libjpegWarns(j_common_ptr common, int level) {
    if (level >= 0) return;
    char text[JMSG_LENGTH_MAX];
    common->err->format_message(common, text);
    static_cast<LibjpegErrors*>(common->err)->said += std::string(text) + "; ";
}

// libjpeg-turbo's decode as djpeg runs it, with every warning and error it gives, in words.
std::string libjpegSays(const std::vector<uint8_t>& file) {
    jpeg_decompress_struct cinfo{};
    LibjpegErrors err;
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = libjpegStops;
    err.emit_message = libjpegWarns;
    jpeg_create_decompress(&cinfo);
    try {
        jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        std::vector<uint8_t> line(static_cast<size_t>(cinfo.output_width) * cinfo.output_components);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = line.data();
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
    } catch (const std::runtime_error&) {
    }
    jpeg_destroy_decompress(&cinfo);
    return err.said;
}

Outcome decodeBoth(const std::vector<uint8_t>& file) {
    Outcome o;
    o.libjpegWhat = libjpegSays(file);
    o.libjpegSpoke = !o.libjpegWhat.empty();
    const Decoded d = decodeBytes(file, true);
    const JpegDataFaults& f = d.faults;
    o.oursSpoke = d.errorCode != 0 || d.cutShort || f.any();
    if (d.errorCode != 0) {
        o.oursWhat = "error " + std::to_string(d.errorCode);
    } else if (d.cutShort) {
        o.oursWhat = "the file ends early";
    } else if (f.badHuffmanCode && !f.dataEndedInsideScan && f.extraneousBytes == 0) {
        o.oursWhat = "code in no table";
    } else if (!f.badHuffmanCode && !f.dataEndedInsideScan && f.extraneousBytes > 0 && f.extraneousBytes <= 8) {
        o.oursWhat = "few bytes left";
    } else if (f.any()) {
        o.oursWhat = std::string(f.badHuffmanCode ? "code in no table, " : "") +
                     (f.dataEndedInsideScan ? "data ended inside a scan, " : "") + std::to_string(f.extraneousBytes) +
                     " bytes left before a marker";
    }
    return o;
}

// The damage is drawn from this seed unless HALVEX_JPEG_DAMAGE_SEED names another ("random"
// for a fresh one), so a failure's printed seed can be run again.
unsigned damageSeed() {
    const char* named = std::getenv("HALVEX_JPEG_DAMAGE_SEED");
    if (!named) return 20261218u;
    if (std::string(named) == "random") return std::random_device{}();
    return static_cast<unsigned>(std::strtoul(named, nullptr, 10));
}

// Whether what a decoder said is only a count of a few bytes left before a marker.
bool onlyFewBytesLeft(const std::string& said) {
    unsigned count = 0;
    char rest[64] = {};
    return std::sscanf(said.c_str(), "Corrupt JPEG data: %u extraneous bytes before marker %63[^;]; ", &count, rest) == 2 &&
           count <= 8 && said.find("; ") == said.size() - 2;
}

TEST(JpegDamage, SaysSoWhereLibjpegTurboWarnsAndStaysQuietWhereItDoesNot) {
    const unsigned seed = damageSeed();
    std::printf("damage drawn with seed %u (HALVEX_JPEG_DAMAGE_SEED=%u repeats it)\n", seed, seed);
    std::mt19937 random(seed);
    int bothSpoke = 0, bothQuiet = 0, oursStopped = 0, fewBytes = 0, codeInNoTable = 0;
    for (const SourceFile& source : sourceFiles()) {
        const auto ranges = scanDataRanges(source.bytes);
        ASSERT_FALSE(ranges.empty()) << source.name;
        // The undamaged file: both quiet.
        const Outcome whole = decodeBoth(source.bytes);
        EXPECT_FALSE(whole.libjpegSpoke || whole.oursSpoke) << source.name << ": " << whole.libjpegWhat << whole.oursWhat;
        for (Damage damage : {Damage::kOverwrittenRun, Damage::kFlippedBit, Damage::kCutScan}) {
            for (int n = 0; n < 40; ++n) {
                std::vector<uint8_t> file = source.bytes;
                const auto& range = ranges[random() % ranges.size()];
                const size_t at = range.first + random() % (range.second - range.first);
                std::string where;
                if (damage == Damage::kOverwrittenRun) {
                    const size_t run = 1 + random() % 40;
                    for (size_t i = at; i < at + run && i < range.second; ++i) file[i] = static_cast<uint8_t>(random());
                    where = std::to_string(run) + " bytes from byte " + std::to_string(at);
                } else if (damage == Damage::kFlippedBit) {
                    const int bit = static_cast<int>(random() % 8);
                    file[at] ^= static_cast<uint8_t>(1u << bit);
                    where = "bit " + std::to_string(bit) + " of byte " + std::to_string(at);
                } else {
                    file.resize(at);
                    where = "at byte " + std::to_string(at);
                }
                const Outcome o = decodeBoth(file);
                if (o.libjpegSpoke == o.oursSpoke) {
                    (o.libjpegSpoke ? bothSpoke : bothQuiet)++;
                } else if (!o.libjpegSpoke && o.oursWhat == "error " + std::to_string(kJpegDecodeError)) {
                    ++oursStopped;
                } else if (!o.libjpegSpoke ? o.oursWhat == "few bytes left" : onlyFewBytesLeft(o.libjpegWhat)) {
                    ++fewBytes;
                } else if (!o.libjpegSpoke && o.oursWhat.rfind("code in no table", 0) == 0) {
                    ++codeInNoTable;
                } else {
                    ADD_FAILURE() << source.name << ", " << damageName(damage) << " (" << where << "): libjpeg-turbo said \""
                                  << o.libjpegWhat << "\", this decoder said \"" << o.oursWhat << "\"";
                }
            }
        }
    }
    std::printf("both said the data is damaged: %d files; both quiet: %d; this decoder stopped where libjpeg-turbo "
                "went on: %d; a few bytes left before a marker, said by one: %d; a code in no table, met by this "
                "decoder only: %d\n",
                bothSpoke, bothQuiet, oursStopped, fewBytes, codeInNoTable);
    // The table must hold both kinds of file in numbers, or it shows nothing.
    EXPECT_GT(bothSpoke, 100);
    EXPECT_GT(bothQuiet, 100);
}

}  // namespace
