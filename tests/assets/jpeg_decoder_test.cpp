// Behaviour of JpegDecoder beyond pixel values: line geometry, the calling order, the two bit
// readers, truncated and damaged input, byte sources that deliver little at a time.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "assets/jpeg/jpeg_allocator.h"
#include "assets/jpeg_fixtures.h"
#include "assets/jpeg_segments.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using jpegtest::EncodeOptions;

// h and v are the luma sampling factors: 2, 2 stores chroma at half size both ways, 1, 2 only
// vertically. The restart interval is counted in MCUs, and fields not set here keep their
// defaults.
EncodeOptions options(int h, int v, bool progressive = false, int restart = 0) {
    EncodeOptions o;
    o.lumaH = h;
    o.lumaV = v;
    o.progressive = progressive;
    o.restartInterval = restart;
    return o;
}

Bytes file(int width, int height, int channels, const EncodeOptions& o = {}) {
    return jpegtest::encode(jpegtest::makePicture(width, height, channels), o);
}

// A source that hands out at most a few bytes per read, like a slow pipe.
class DripStream : public JpegStream {
public:
    // Only a reference is kept, so the bytes must outlive the stream and a temporary must not be
    // passed.
    explicit DripStream(const Bytes& bytes) : bytes_(bytes) {}
    int read(uint8_t* destination, int maxBytes, bool& endOfData) override {
        // The size depends on the position: reads from the start give 1, 2 and 4 bytes, reach
        // position 7 and begin again with 1, unless maxBytes is smaller. Seven bytes thus take
        // three reads.
        int n = 1 + static_cast<int>(position_ % 7);
        if (n > maxBytes) n = maxBytes;
        // The end is reported together with the last bytes, not by an extra empty read. A read
        // after that gives 0 bytes and reports the end again. The shortened count never exceeds
        // maxBytes, as it was capped before.
        if (position_ + static_cast<size_t>(n) >= bytes_.size()) {
            n = static_cast<int>(bytes_.size() - position_);
            endOfData = true;
        }
        std::copy(bytes_.begin() + static_cast<long>(position_), bytes_.begin() + static_cast<long>(position_) + n, destination);
        position_ += static_cast<size_t>(n);
        ++reads;
        return n;
    }
    // attach and detach do nothing but count, so a test can tell how often the decoder called
    // them.
    void attach() override { ++attached; }
    void detach() override { ++detached; }
    int reads = 0;
    int attached = 0;
    int detached = 0;

private:
    const Bytes& bytes_;
    size_t position_ = 0;
};

TEST(JpegDecoder, LineGeometry) {
    struct Expect {
        int width, height, channels, h, v;
        int lineBytes;
    };
    // The last number is the line length in bytes: four per pixel for colour, one for grey. A
    // width of 17 gives 17 * 4 = 68, with no padding to the 32 pixels that two 16-pixel MCUs
    // cover.
    for (const Expect& e : {Expect{1, 1, 1, 1, 1, 1}, Expect{17, 9, 3, 2, 2, 68}, Expect{8, 3, 3, 1, 2, 32},
                            Expect{5, 20, 3, 2, 1, 20}, Expect{33, 2, 1, 1, 1, 33}}) {
        SCOPED_TRACE(testing::Message() << e.width << "x" << e.height);
        for (bool fast : {true, false}) {
            const jpegtest::Decoded d = jpegtest::decodeBytes(file(e.width, e.height, e.channels, options(e.h, e.v)), fast);
            EXPECT_EQ(d.lastResult, 1);
            EXPECT_EQ(d.linesDelivered, e.height);
            for (int length : d.lineLengths) EXPECT_EQ(length, e.lineBytes);
        }
    }
}

TEST(JpegDecoder, FourthByteOfEveryColourPixelIsZero) {
    for (const EncodeOptions& o : {options(1, 1), options(2, 1), options(1, 2), options(2, 2), options(2, 2, true)}) {
        const Bytes f = file(19, 21, 3, o);
        JpegMemoryStream stream(f.data(), f.size());
        JpegDecoder decoder(&stream, true);
        ASSERT_EQ(decoder.begin(), 0);
        EXPECT_EQ(decoder.bytesPerPixel, 4);
        const uint8_t* line = nullptr;
        int length = 0;
        // The loop ends on any result other than 0, so it stops at the end of the picture as well
        // as on an error.
        while (decoder.decode(line, length) == 0) {
            for (int x = 0; x < decoder.width; ++x) ASSERT_EQ(line[4 * x + 3], 0);
        }
    }
}

TEST(JpegDecoder, CallingOrder) {
    const Bytes f = file(16, 16, 3);
    JpegMemoryStream stream(f.data(), f.size());
    JpegDecoder decoder(&stream, true);
    const uint8_t* line = nullptr;
    int length = 0;
    EXPECT_EQ(decoder.decode(line, length), -1);  // not begun
    EXPECT_EQ(decoder.begin(), 0);
    EXPECT_EQ(decoder.begin(), 0);  // already begun
    // One call delivers one line, so 16 calls use up the picture and the next one returns 1, as
    // does a repeated call.
    for (int y = 0; y < 16; ++y) ASSERT_EQ(decoder.decode(line, length), 0);
    EXPECT_EQ(decoder.decode(line, length), 1);
    EXPECT_EQ(decoder.decode(line, length), 1);
    // Release is final: decode is refused as before the start, and begin cannot revive the
    // decoder.
    decoder.release();
    EXPECT_EQ(decoder.decode(line, length), -1);
    EXPECT_EQ(decoder.begin(), -1);
    // The -1 results report a wrong calling order only and leave no error code behind.
    EXPECT_EQ(decoder.errorCode, 0);
}

TEST(JpegDecoder, StreamIsAttachedOnceAndDetachedOnError) {
    const Bytes good = file(16, 16, 3);
    DripStream stream(good);
    jpegtest::Decoded d = jpegtest::decodeStream(stream, true);
    EXPECT_EQ(stream.attached, 1);
    // Reaching the end of a good picture does not detach the stream; in this test only the error
    // below does.
    EXPECT_EQ(stream.detached, 0);
    const Bytes bad = {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'};
    DripStream badStream(bad);
    d = jpegtest::decodeStream(badStream, true);
    // The error already comes out of construction, so the stream is attached, read and detached
    // before begin could matter.
    EXPECT_EQ(d.constructionCode, kJpegNoSoi);
    EXPECT_EQ(badStream.attached, 1);
    EXPECT_EQ(badStream.detached, 1);
}

TEST(JpegDecoder, BothBitReadersDecodeTheSameBits) {
    for (const EncodeOptions& o : {options(2, 2), options(1, 1, false, 1), options(2, 1, false, 7), options(1, 2)}) {
        for (int quality : {30, 90, 100}) {
            EncodeOptions q = o;
            q.quality = quality;
            // Quality 90 also gets Huffman tables fitted to the picture, so the readers meet other
            // code lengths than those of the standard tables.
            q.optimize = quality == 90;
            const Bytes f = file(67, 45, 3, q);
            // The last argument picks the bit reader. All else is equal, so a difference in the
            // pixels can only come from how the bits were read.
            const jpegtest::Decoded wide = jpegtest::decodeBytes(f, true, true);
            const jpegtest::Decoded narrow = jpegtest::decodeBytes(f, true, false);
            ASSERT_EQ(wide.lastResult, 1);
            EXPECT_EQ(wide.picture.pixels, narrow.picture.pixels);
        }
    }
}

TEST(JpegDecoder, ExtraSegmentsAreSkipped) {
    const Bytes f = file(24, 16, 3);
    auto segments = jpegtest::split(f);
    // APP1, APP13 and COM segments, one of them with bytes that look like markers.
    segments.insert(segments.begin() + 2, jpegtest::segment(0xE1, {'E', 'x', 'i', 'f', 0, 0, 0xFF, 0xD9}));
    // Both this payload and the FF D9 in the one before would mislead a decoder that searched for
    // the next marker. It has to skip by the segment length. The positions 2, 3 and 4 keep the
    // added segments next to each other, after the start marker.
    segments.insert(segments.begin() + 3, jpegtest::segment(0xED, Bytes(300, 0xFF)));
    segments.insert(segments.begin() + 4, jpegtest::segment(0xFE, {'h', 'e', 'l', 'l', 'o'}));
    const jpegtest::Decoded plain = jpegtest::decodeBytes(f, false);
    const jpegtest::Decoded extra = jpegtest::decodeBytes(jpegtest::join(segments), false);
    EXPECT_EQ(extra.errorCode, 0);
    EXPECT_EQ(extra.picture.pixels, plain.picture.pixels);
}

TEST(JpegDecoder, SourcesThatDeliverLittleAtATime) {
    // Copied by value because the quality is changed below. High quality makes the file big enough
    // for several refills.
    for (EncodeOptions o : {options(2, 2), options(2, 2, true), options(1, 1, false, 2)}) {
        o.quality = 95;
        const Bytes f = file(200, 120, 3, o);  // several 4096-byte refills
        // More than 12288 bytes means at least four fillings of a 4096-byte buffer, so codes and
        // markers get the chance to straddle a refill.
        ASSERT_GT(f.size(), 3 * 4096u);
        const jpegtest::Decoded whole = jpegtest::decodeBytes(f, true);
        DripStream drip(f);
        const jpegtest::Decoded dripped = jpegtest::decodeStream(drip, true);
        // At about three reads per seven bytes, 12288 bytes need over 5000 reads. A count above
        // 1000 proves that the data really came in small pieces.
        EXPECT_GT(drip.reads, 1000);
        EXPECT_EQ(dripped.picture.pixels, whole.picture.pixels);
    }
}

TEST(JpegDecoder, FileStream) {
    const Bytes f = file(150, 90, 3, options(2, 2, true));
    const TempDir scratch;
    const std::string path = scratch.file("file_stream.jpg");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(f.data(), 1, f.size(), out);
    // Closing flushes the buffered bytes, so the stream below finds the complete file.
    std::fclose(out);

    JpegFileStream stream;
    // A failed open leaves file null, and reading then gives -1. The same object is opened again
    // afterwards, so the failure must not stick.
    stream.open((path + ".missing").c_str());
    EXPECT_EQ(stream.file, nullptr);
    bool end = false;
    uint8_t byte = 0;
    EXPECT_EQ(stream.read(&byte, 1, end), -1);
    stream.open(path.c_str());
    ASSERT_NE(stream.file, nullptr);
    const jpegtest::Decoded fromFile = jpegtest::decodeStream(stream, true);
    EXPECT_TRUE(stream.atEnd);
    EXPECT_FALSE(stream.failed);
    // At the end of the file a read gives 0 and sets end, which keeps it distinct from the -1 of a
    // stream without a file.
    EXPECT_EQ(stream.read(&byte, 1, end), 0);
    EXPECT_TRUE(end);
    EXPECT_EQ(fromFile.picture.pixels, jpegtest::decodeBytes(f, true).picture.pixels);
}

// Cuts a file inside its entropy-coded data at several places.
std::vector<Bytes> truncations(const Bytes& f) {
    std::vector<Bytes> cuts;
    auto segments = jpegtest::split(f);
    size_t offset = 0;
    for (const auto& s : segments) {
        // Joining a single segment gives the bytes it takes up in the file, marker and length
        // included, so offset stays at the start of the current segment.
        const size_t size = jpegtest::join({s}).size();
        // Marker 0 stands for entropy-coded data. Runs of 8 bytes or fewer are passed over, which
        // keeps the four cuts apart: 9 bytes are cut after 1, 3, 4 and 8. A progressive file has
        // several such runs and yields cuts in each that is long enough.
        if (s.marker == 0 && s.payload.size() > 8) {
            for (size_t cut : {size_t{1}, s.payload.size() / 3, s.payload.size() / 2, s.payload.size() - 1}) {
                cuts.emplace_back(f.begin(), f.begin() + static_cast<long>(offset + cut));
            }
        }
        offset += size;
    }
    return cuts;
}

TEST(JpegDecoder, TruncatedFilesYieldEveryLine) {
    for (const EncodeOptions& o : {options(2, 2), options(1, 2, false, 3), options(2, 2, true), options(1, 1, true, 2)}) {
        const Bytes f = file(70, 50, 3, o);
        const auto cuts = truncations(f);
        ASSERT_FALSE(cuts.empty());
        for (const Bytes& cut : cuts) {
            for (bool fast : {true, false}) {
                SCOPED_TRACE(testing::Message() << "cut at " << cut.size() << " of " << f.size() << (fast ? " fast" : " exact"));
                const jpegtest::Decoded d = jpegtest::decodeBytes(cut, fast);
                EXPECT_EQ(d.errorCode, 0) << jpegErrorText(d.errorCode);
                // A cut file is not an error: the full height is still delivered, and only
                // cutShort tells the caller that data was missing.
                EXPECT_EQ(d.linesDelivered, 50);
                EXPECT_EQ(d.lastResult, 1);
                EXPECT_TRUE(d.cutShort);
            }
            // The two bit readers must also agree on what they make of the bits just before the
            // cut.
            EXPECT_EQ(jpegtest::decodeBytes(cut, true, true).picture.pixels, jpegtest::decodeBytes(cut, true, false).picture.pixels);
        }
    }
    // A grey file that stops right after its scan header.
    const Bytes grey = file(30, 20, 1);
    auto segments = jpegtest::split(grey);
    Bytes headerOnly;
    for (const auto& s : segments) {
        // Stops at the first entropy-coded data, so the file ends with the scan header and the
        // decoder has not one data byte to work with.
        if (s.marker == 0) break;
        const Bytes part = jpegtest::join({s});
        headerOnly.insert(headerOnly.end(), part.begin(), part.end());
    }
    EXPECT_EQ(jpegtest::decodeBytes(headerOnly, true).linesDelivered, 20);
    EXPECT_TRUE(jpegtest::decodeBytes(headerOnly, true).cutShort);
}

TEST(JpegDecoder, WholeFilesAreNotCutShort) {
    // Every kind of file libjpeg-turbo writes, and a file with data after its end marker.
    for (const EncodeOptions& o : {options(2, 2), options(1, 2, false, 3), options(2, 2, true), options(1, 1, true, 2),
                                   options(2, 1, false, 1)}) {
        for (int channels : {1, 3}) {
            const Bytes f = file(70, 50, channels, o);
            for (bool fast : {true, false}) {
                const jpegtest::Decoded d = jpegtest::decodeBytes(f, fast);
                EXPECT_EQ(d.linesDelivered, 50);
                EXPECT_FALSE(d.cutShort) << (o.progressive ? "progressive " : "sequential ") << channels << " channels";
            }
            Bytes padded = f;
            // Bytes after the end marker must neither be decoded nor make the file look
            // incomplete.
            padded.insert(padded.end(), 100, 0x55);
            EXPECT_FALSE(jpegtest::decodeBytes(padded, true).cutShort);
        }
    }
}

TEST(JpegDecoder, RandomDamageNeverBreaksTheRules) {
    // The generator's sequence is fixed by the C++ standard, so this seed gives the same damage on
    // every run and a failure can be repeated.
    std::mt19937 random(20040611);
    const std::vector<Bytes> bases = {file(40, 30, 3, options(2, 2)), file(33, 17, 3, options(1, 1, false, 2)),
                                      file(40, 24, 3, options(2, 2, true)), file(25, 25, 1, options(1, 1, true, 3)),
                                      file(24, 40, 3, options(1, 2))};
    for (int round = 0; round < 600; ++round) {
        // The five base files take turns, so each is damaged afresh in 120 of the 600 rounds.
        Bytes f = bases[static_cast<size_t>(round) % bases.size()];
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < changes; ++i) {
            // The size is asked for anew at each change, because erasing and inserting alter it
            // and an old value could point past the end.
            const size_t at = random() % f.size();
            switch (random() % 4) {
                case 0: f[at] = static_cast<uint8_t>(random()); break;
                case 1: f[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
                case 2: f.erase(f.begin() + static_cast<long>(at)); break;
                // About half of the inserted bytes are FF, which plants false marker beginnings
                // far more often than random values would.
                default: f.insert(f.begin() + static_cast<long>(at), static_cast<uint8_t>(random() % 2 ? 0xFF : random())); break;
            }
        }
        for (bool fast : {true, false}) {
            const jpegtest::Decoded d = jpegtest::decodeBytes(f, fast);
            // Whatever the damage, one of three outcomes must hold: refused before any line,
            // decoded to the full height without an error code, or stopped part way with one.
            if (d.constructionCode != 0 || d.beginResult != 0) {
                EXPECT_LT(d.errorCode, 0);
                EXPECT_EQ(d.linesDelivered, 0);
            } else if (d.lastResult == 1) {
                EXPECT_EQ(d.linesDelivered, d.picture.height);
                EXPECT_EQ(d.errorCode, 0);
            } else {
                // decode reports a failure with this one result, and errorCode must be set as
                // well. At least one line is then missing.
                EXPECT_EQ(d.lastResult, kJpegDecodeError);
                EXPECT_LT(d.errorCode, 0);
                EXPECT_LT(d.linesDelivered, d.picture.height);
            }
        }
    }
}

TEST(JpegAllocator, HundredZeroFilledBlocksThenRefusal) {
    JpegAllocator allocator;
    int code = 0;
    for (int i = 0; i < JpegAllocator::kSlotCount; ++i) {
        // The sizes grow by one from 100 bytes, so most are not multiples of 16 and the alignment
        // check below cannot pass through the sizes alone.
        auto* block = static_cast<uint8_t*>(allocator.allocate(100 + static_cast<size_t>(i), code));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        for (int j = 0; j < 100 + i; ++j) ASSERT_EQ(block[j], 0);
        // Leaves a nonzero byte behind, so a later block that overlapped this one could fail its
        // zero check.
        block[99] = 1;
    }
    EXPECT_EQ(code, 0);
    // With the slots used up, even 8 bytes are refused: the limit is on the number of blocks, not
    // on their total size.
    EXPECT_EQ(allocator.allocate(8, code), nullptr);
    EXPECT_EQ(code, kJpegTooManyAllocations);
    allocator.releaseAll();  // the leak checker sees the rest
    EXPECT_EQ(allocator.count(), 0);
    // Releasing gives the slots back, so the same allocator can be used again.
    EXPECT_NE(allocator.allocate(8, code), nullptr);
}

TEST(JpegErrorText, EveryCodeHasItsText) {
    // Codes are negative and the loop counts down, so it starts at the code nearest zero.
    for (int code = kJpegTooManyHuffmanCodes; code >= kJpegSeparateScans; --code) {
        const std::string text = jpegErrorText(code);
        const bool known = text != "unknown error";
        const bool gap = code == -214 || code == -220 || code == -224;
        // Checks both directions: a code in use must have its own text, and the three unused
        // numbers in between must give "unknown error". A new code put into a gap needs a change
        // here too.
        EXPECT_EQ(known, !gap) << code;
    }
}

}  // namespace
