/*
 * Checks the argument lists built for the two ffmpeg passes without running ffmpeg: the first
 * encodes raw frames from a pipe into H.264, the second joins that picture with a cut of the
 * music. The position of an option matters as much as its value, because ffmpeg applies options to
 * the next input or output named after them. The tests therefore look options up by occurrence and
 * compare positions.
 */
#include "capture/ffmpeg_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The value following option `name` in args; empty when the option is absent.
std::string valueOf(const std::vector<std::string>& args, const std::string& name, size_t occurrence = 0) {
    // The count goes down only on a match, because && skips the decrement for other names.
    // Occurrence 1 of -pix_fmt thus passes over the first match and returns the value after the
    // second.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name && occurrence-- == 0) return args[i + 1];
    return {};
}

TEST(FfmpegCommand, EncodingReadsRawRgbAtTheExactRateAndWritesH264) {
    VideoEncoding e;
    e.fpsNumerator = 60000;
    e.fpsDenominator = 1001;
    e.crf = 21;
    const std::vector<std::string> args = encodeArguments(e, "/out/v.mp4");
    EXPECT_EQ(valueOf(args, "-f"), "rawvideo");
    EXPECT_EQ(valueOf(args, "-pix_fmt"), "rgb24");
    EXPECT_EQ(valueOf(args, "-video_size"), "800x600");
    EXPECT_EQ(valueOf(args, "-framerate"), "60000/1001");
    EXPECT_EQ(valueOf(args, "-i"), "pipe:0");
    EXPECT_EQ(valueOf(args, "-c:v"), "libx264");
    EXPECT_EQ(valueOf(args, "-crf"), "21");
    // The first -pix_fmt describes the incoming frames, this second one the encoded video.
    EXPECT_EQ(valueOf(args, "-pix_fmt", 1), "yuv420p");
    EXPECT_EQ(args.back(), "file:/out/v.mp4");
    EXPECT_NE(std::find(args.begin(), args.end(), "-nostdin"), args.end()) << "ffmpeg would read keys from the frames";
}

TEST(FfmpegCommand, WholeRatesHaveNoDenominator) {
    EXPECT_EQ(frameRateText(60, 1), "60");
    EXPECT_EQ(frameRateText(30000, 1001), "30000/1001");
}

TEST(FfmpegCommand, MuxCutsTheMusicToTheStretchAndCopiesThePicture) {
    const std::vector<std::string> mp4 =
        muxArguments("/t/v.mp4", "/d/music/[Vantrel] Orrinade.ogg", 12.5, 3.0 / 7.0, VideoContainer::Mp4, "/o/a.mp4");
    EXPECT_EQ(valueOf(mp4, "-i"), "file:/t/v.mp4");
    EXPECT_EQ(valueOf(mp4, "-i", 1), "file:/d/music/[Vantrel] Orrinade.ogg");
    EXPECT_EQ(valueOf(mp4, "-ss"), "12.500000");
    // Times are written with six decimals: 3/7 = 0.4285714... becomes 0.428571.
    EXPECT_EQ(valueOf(mp4, "-t"), "0.428571");
    // -ss and -t apply to the music input: they come after the video's -i and before the music's.
    const auto at = [&](const std::string& s) { return std::find(mp4.begin(), mp4.end(), s) - mp4.begin(); };
    EXPECT_GT(at("-ss"), at("file:/t/v.mp4"));
    EXPECT_LT(at("-t"), at("file:/d/music/[Vantrel] Orrinade.ogg"));
    EXPECT_EQ(valueOf(mp4, "-c:v"), "copy");
    EXPECT_EQ(valueOf(mp4, "-c:a"), "aac");
    EXPECT_EQ(valueOf(mp4, "-f"), "mp4");
    EXPECT_EQ(mp4.back(), "file:/o/a.mp4");

    const std::vector<std::string> mkv = muxArguments("/t/v.mp4", "/m.ogg", 0.0, 1.0, VideoContainer::Mkv, "/o/a.mkv");
    EXPECT_EQ(valueOf(mkv, "-c:a"), "flac");
    EXPECT_EQ(valueOf(mkv, "-f"), "matroska");
}

TEST(FfmpegCommand, FileNamesBecomeAbsoluteFileUrls) {
    // The .. is resolved, so /a/../b turns into /b, while the dash, semicolon and $( ) stay
    // untouched.
    EXPECT_EQ(ffmpegFileUrl("/a/../b/-x;$(y).mp4"), "file:/b/-x;$(y).mp4");
    const std::string relative = ffmpegFileUrl("-i.mp4");
    EXPECT_EQ(relative.rfind("file:/", 0), 0u) << relative;
    // The last seven characters are the whole name with the slash before it, so the leading dash
    // can no longer start an argument.
    EXPECT_EQ(relative.substr(relative.size() - 7), "/-i.mp4");
}

}  // namespace
