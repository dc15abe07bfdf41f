// Frames handed to the real sinks through the background thread: a PNG folder keeps each
// frame exactly as given even though the caller reuses its buffer at once; a video made by the
// real ffmpeg holds every frame once, in order, the last one too; and a sink that fails ends
// the writing with its own message.

#include "capture/background_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/ffmpeg_sink.h"
#include "capture/png_folder_sink.h"
#include "support/ogg_writer.h"
#include "support/program_run.h"
#include "support/rgb_image.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 32;
constexpr int kHeight = 24;

// Frame k in one colour, far enough from its neighbours' that video coding cannot mix them up.
std::vector<uint8_t> solidFrame(int k) {
    std::vector<uint8_t> rgb(kWidth * kHeight * 3);
    for (size_t p = 0; p < rgb.size(); p += 3) {
        rgb[p] = static_cast<uint8_t>(k % 2 == 0 ? 30 + 25 * k : 220 - 25 * k);
        rgb[p + 1] = static_cast<uint8_t>(k % 2 == 0 ? 200 : 40);
        rgb[p + 2] = static_cast<uint8_t>(60 + 20 * k);
    }
    return rgb;
}

// A frame whose every pixel differs from the next (the copy must be of the whole frame).
std::vector<uint8_t> patternFrame(int k) {
    std::vector<uint8_t> rgb(kWidth * kHeight * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7 + k * 31);
    return rgb;
}

TEST(BackgroundSink, PngFramesAreTheFramesGivenWhileTheCallerReusesItsBuffer) {
    TempDir scratch;
    const fs::path folder = scratch.path() / "frames";
    BackgroundSink sink(std::make_unique<PngFolderSink>(folder.string()));
    std::string error;
    ASSERT_TRUE(sink.open(kWidth, kHeight, error)) << error;
    std::vector<uint8_t> buffer;
    const long numbers[] = {3, 4, 5, 9, 10};
    for (int k = 0; k < 5; ++k) {
        buffer = patternFrame(k);
        ASSERT_TRUE(sink.write(buffer.data(), numbers[k], 0.1 * k, error)) << error;
        buffer.assign(buffer.size(), 0xEE);  // the next frame's drawing reuses it at once
    }
    ASSERT_TRUE(sink.finish(error)) << error;
    for (int k = 0; k < 5; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "%06ld.png", numbers[k]);
        RgbImage image;
        ASSERT_TRUE(readPngImage((folder / name).string(), image, error)) << error;
        EXPECT_EQ(image.width, kWidth);
        EXPECT_EQ(image.height, kHeight);
        EXPECT_TRUE(image.pixels == patternFrame(k)) << name;
    }
}

TEST(BackgroundSink, VideoHoldsEveryFrameOnceInOrder) {
    const std::string ffmpeg = onPath("ffmpeg");
    if (!fs::exists(ffmpeg)) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir scratch;
    const std::string music = scratch.file("track.ogg");
    ASSERT_TRUE(writeOggVorbis(music, 44100, 2, sineSamples(44100, 2, 3.0, 440.0, 0.3)));
    FfmpegSinkSettings settings;
    settings.output = scratch.file("frames.mkv");
    settings.musicFile = music;
    settings.container = VideoContainer::Mkv;
    settings.encoding.fpsNumerator = 10;
    settings.encoding.crf = 0;
    constexpr int kFrames = 7;  // odd
    {
        BackgroundSink sink(std::make_unique<FfmpegSink>(settings));
        std::string error;
        ASSERT_TRUE(sink.open(kWidth, kHeight, error)) << error;
        for (int k = 0; k < kFrames; ++k) {
            const std::vector<uint8_t> frame = solidFrame(k);
            ASSERT_TRUE(sink.write(frame.data(), k, 0.1 * k, error)) << error;
        }
        ASSERT_TRUE(sink.finish(error)) << error;
    }
    ProgramSetup decode;
    decode.arguments = {"-v", "error", "-i", settings.output, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"};
    const ProgramRun decoded = runProgram(ffmpeg, decode);
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const size_t frameBytes = kWidth * kHeight * 3;
    ASSERT_EQ(decoded.out.size(), frameBytes * kFrames);
    for (int k = 0; k < kFrames; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const std::vector<uint8_t> expected = solidFrame(k);
        // The centre pixel, clear of the chroma edges: yuv420p keeps a flat colour within a few levels.
        const size_t centre = ((kHeight / 2) * kWidth + kWidth / 2) * 3;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(static_cast<uint8_t>(decoded.out[k * frameBytes + centre + c]), expected[centre + c], 6)
                << "channel " << c;
    }
}

TEST(BackgroundSink, AFailingSinkEndsTheWritingWithItsMessage) {
    TempDir scratch;
    const fs::path folder = scratch.path() / "frames";
    BackgroundSink sink(std::make_unique<PngFolderSink>(folder.string()));
    std::string error;
    ASSERT_TRUE(sink.open(kWidth, kHeight, error)) << error;
    // The folder goes away after the checks of open: every frame's file then fails.
    fs::remove_all(folder);
    const std::vector<uint8_t> frame = patternFrame(0);
    bool ok = true;
    for (int k = 0; k < 4 && ok; ++k) ok = sink.write(frame.data(), k, 0.0, error);
    // A failure is told by the next write or, at the latest, by finish; never lost.
    if (ok) ok = sink.finish(error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_NE(error.find("000000.png"), std::string::npos) << "the first frame's failure is the one told: " << error;
    std::string again;
    EXPECT_FALSE(sink.finish(again));
}

}  // namespace
