#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "audio/sound.h"
#include "audio/track_prefetch.h"
#include "audio/spectrum.h"
#include "platform/counter.h"
#include "platform/ogg_track.h"
#include "support/ogg_writer.h"
#include "support/temp_dir.h"

namespace {

constexpr int kRate = 44100;

// Offline rendering opens no device: the position follows the virtual counter exactly, and
// the spectrum is the one at that position.
TEST(VirtualSound, PositionFollowsTheVirtualCounter) {
    TempDir dir;
    const std::string path = dir.file("track.ogg");
    const double binFrequency = 40.0 * kRate / audio::kSpectrumWindow;
    ASSERT_TRUE(writeOggVorbis(path, kRate, 1, sineSamples(kRate, 1, 3.0, binFrequency, 1.0)));

    platform::useVirtualCounter(60000);
    std::string error;
    ASSERT_TRUE(audio::soundInit(kRate, audio::SoundOutput::Virtual, error)) << error;
    ASSERT_TRUE(audio::soundLoadTrack(path.c_str(), error)) << error;
    audio::soundPlay();
    audio::soundSetPosition(0);
    audio::soundEnableSpectrum(true);
    EXPECT_EQ(audio::soundPosition(), 0u);
    for (int frame = 1; frame <= 60; ++frame) platform::advanceVirtualCounter(1001);
    // 60 frames of 1001/60000 s: floor(1.001 s * 44100) frames.
    EXPECT_EQ(audio::soundPosition(), 44144u);
    EXPECT_FALSE(audio::soundFinished());
    EXPECT_NEAR(audio::soundSpectrum()[40], 1.0f, 0.03f);

    platform::advanceVirtualCounter(60000 * 10);  // past the end of the track
    EXPECT_LE(audio::soundPosition(), static_cast<uint32_t>(3 * kRate));
    EXPECT_TRUE(audio::soundFinished());
    audio::soundClose();
    platform::useRealCounter();
}

// Offline rendering takes a prefetched track only once it is whole: its position runs on
// past the first seconds and its spectrum is, value for value, that of the file decoded in
// one go.
TEST(VirtualSound, PrefetchedTrackIsTakenWhole) {
    TempDir dir;
    const std::string path = dir.file("track.ogg");
    ASSERT_TRUE(writeOggVorbis(path, kRate, 2, sineSamples(kRate, 2, 12.0, 1000.0, 0.7)));
    platform::DecodedTrack direct;
    std::string error;
    ASSERT_TRUE(platform::decodeOggFile(path.c_str(), direct, error)) << error;

    platform::useVirtualCounter(kRate);
    audio::soundPrefetchTrack(path.c_str());
    ASSERT_TRUE(audio::soundInit(kRate, audio::SoundOutput::Virtual, error)) << error;
    ASSERT_TRUE(audio::soundLoadTrack(path.c_str(), error)) << error;
    audio::soundPlay();
    audio::soundSetPosition(0);
    audio::soundEnableSpectrum(true);
    platform::advanceVirtualCounter(11 * kRate);
    ASSERT_EQ(audio::soundPosition(), static_cast<uint32_t>(11 * kRate));
    float expected[audio::kSpectrumSize];
    audio::computeSpectrum(direct.samples.data(), direct.frameCount(), direct.channels, 11 * kRate, expected);
    const float* spectrum = audio::soundSpectrum();
    for (int k = 0; k < audio::kSpectrumSize; ++k) ASSERT_EQ(spectrum[k], expected[k]) << k;
    platform::advanceVirtualCounter(kRate);
    EXPECT_TRUE(audio::soundFinished());
    EXPECT_EQ(audio::soundPosition(), static_cast<uint32_t>(direct.frameCount()));
    audio::soundClose();
    platform::useRealCounter();
}

// A track decoded beforehand and handed over (as the web page does after decoding it in
// pieces) is the one played: nothing is decoded again, and the spectrum at a position is,
// value for value, that of the file decoded in one go.
TEST(VirtualSound, HandedOverTrackIsPlayed) {
    TempDir dir;
    const std::string path = dir.file("track.ogg");
    ASSERT_TRUE(writeOggVorbis(path, kRate, 2, sineSamples(kRate, 2, 4.0, 1000.0, 0.7)));
    platform::DecodedTrack direct;
    std::string error;
    ASSERT_TRUE(platform::decodeOggFile(path.c_str(), direct, error)) << error;
    platform::DecodedTrack handed = direct;

    platform::useVirtualCounter(kRate);
    audio::provideDecodedTrack(path.c_str(), std::move(handed));
    // The file is gone: a load that decoded it again would fail.
    std::filesystem::remove(path);
    ASSERT_TRUE(audio::soundInit(kRate, audio::SoundOutput::Virtual, error)) << error;
    ASSERT_TRUE(audio::soundLoadTrack(path.c_str(), error)) << error;
    audio::soundPlay();
    audio::soundSetPosition(0);
    audio::soundEnableSpectrum(true);
    platform::advanceVirtualCounter(3 * kRate);
    ASSERT_EQ(audio::soundPosition(), static_cast<uint32_t>(3 * kRate));
    float expected[audio::kSpectrumSize];
    audio::computeSpectrum(direct.samples.data(), direct.frameCount(), direct.channels, 3 * kRate, expected);
    const float* spectrum = audio::soundSpectrum();
    for (int k = 0; k < audio::kSpectrumSize; ++k) ASSERT_EQ(spectrum[k], expected[k]) << k;
    platform::advanceVirtualCounter(2 * kRate);
    EXPECT_TRUE(audio::soundFinished());
    EXPECT_EQ(audio::soundPosition(), static_cast<uint32_t>(direct.frameCount()));
    audio::soundClose();
    platform::useRealCounter();
}

// Live playback on a device starts from the handed-over track as well (it takes a track's
// opening, which here is the whole), without the file.
TEST(HandedOverTrackSilentDevice, PlaysWithoutTheFile) {
    TempDir dir;
    const std::string path = dir.file("track.ogg");
    ASSERT_TRUE(writeOggVorbis(path, kRate, 2, sineSamples(kRate, 2, 1.0, 1000.0, 0.7)));
    platform::DecodedTrack track;
    std::string error;
    ASSERT_TRUE(platform::decodeOggFile(path.c_str(), track, error)) << error;
    std::filesystem::remove(path);
    const size_t frames = track.frameCount();
    audio::provideDecodedTrack(path.c_str(), std::move(track));
    ASSERT_TRUE(audio::soundInit(kRate, audio::SoundOutput::SilentDevice, error)) << error;
    ASSERT_TRUE(audio::soundLoadTrack(path.c_str(), error)) << error;
    EXPECT_EQ(audio::soundFrequency(), kRate);
    EXPECT_EQ(audio::soundTrackError(), "");
    {
        const platform::SoundTrackLock lock;
        EXPECT_EQ(platform::soundTrack().frameCount(), frames);
    }
    audio::soundClose();
}

}  // namespace
