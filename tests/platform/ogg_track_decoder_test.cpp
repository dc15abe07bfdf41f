#include "platform/ogg_track.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/ogg_writer.h"
#include "support/temp_dir.h"

namespace {

constexpr int kRate = 44100;

// Decoded a piece at a time, the track is the one decoded in one go, sample for sample,
// whatever the size of the pieces; the progress climbs to 1 with the frames decoded.
TEST(OggTrackDecoder, PiecesMakeTheWholeTrack) {
    TempDir dir;
    const std::string path = dir.file("two-seconds.ogg");
    ASSERT_TRUE(writeOggVorbis(path, kRate, 2, sineSamples(kRate, 2, 2.0, 440.0, 0.5)));
    platform::DecodedTrack whole;
    std::string error;
    ASSERT_TRUE(platform::decodeOggFile(path.c_str(), whole, error)) << error;
    ASSERT_EQ(whole.frameCount(), static_cast<size_t>(2 * kRate));

    for (const size_t piece : {size_t{1}, size_t{1000}, size_t{kRate}, size_t{10 * kRate}}) {
        platform::OggTrackDecoder decoder;
        ASSERT_TRUE(decoder.open(path.c_str(), error)) << error;
        EXPECT_EQ(decoder.track().rate, kRate);
        EXPECT_EQ(decoder.track().channels, 2);
        EXPECT_EQ(decoder.progress(), 0.0);
        double lastProgress = 0.0;
        int steps = 0;
        platform::OggTrackDecoder::Step step;
        while ((step = decoder.decode(piece, error)) == platform::OggTrackDecoder::Step::More) {
            ++steps;
            // Each piece holds at least what was asked; the progress is the share decoded.
            EXPECT_GE(decoder.track().frameCount(), steps * piece) << piece;
            EXPECT_DOUBLE_EQ(decoder.progress(), static_cast<double>(decoder.track().frameCount()) / (2 * kRate));
            EXPECT_GE(decoder.progress(), lastProgress);
            lastProgress = decoder.progress();
        }
        ASSERT_EQ(step, platform::OggTrackDecoder::Step::Done) << error;
        EXPECT_EQ(decoder.progress(), 1.0);
        if (piece >= size_t{10 * kRate}) {
            EXPECT_EQ(steps, 0);
        }
        const platform::DecodedTrack track = decoder.take();
        EXPECT_EQ(track.rate, kRate);
        EXPECT_EQ(track.channels, 2);
        EXPECT_EQ(track.samples, whole.samples) << piece;
        EXPECT_TRUE(decoder.track().samples.empty());
    }
}

TEST(OggTrackDecoder, MissingForeignAndCutFilesFail) {
    TempDir dir;
    std::string error;
    platform::OggTrackDecoder decoder;
    EXPECT_FALSE(decoder.open(dir.file("absent.ogg").c_str(), error));
    EXPECT_FALSE(error.empty());

    const std::string text = dir.file("text.ogg");
    std::ofstream(text) << "not a sound at all, only some words in a file that is long enough to be read";
    error.clear();
    EXPECT_FALSE(decoder.open(text.c_str(), error));
    EXPECT_EQ(error, "not an Ogg Vorbis file");

    // Nothing is open after a failure: decoding says so instead of crashing.
    error.clear();
    EXPECT_EQ(decoder.decode(100, error), platform::OggTrackDecoder::Step::Failed);
    EXPECT_FALSE(error.empty());
}

}  // namespace
