#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "audio/sound.h"
#include "audio/spectrum.h"
#include "platform/counter.h"
#include "support/ogg_writer.h"
#include "support/temp_dir.h"

namespace {

constexpr int kRate = 44100;

// A real SDL audio device on the dummy driver: the position must advance at about the pace
// of real time. The bounds are wide on purpose: this machine is shared and noisy.
TEST(SoundDevice, PositionAdvancesAtRealTimePace) {
    TempDir dir;
    const std::string path = dir.file("track.ogg");
    ASSERT_TRUE(writeOggVorbis(path, kRate, 2, sineSamples(kRate, 2, 4.0, 440.0, 0.5), 0.1f));
    std::string error;
    ASSERT_TRUE(audio::soundInit(kRate, audio::SoundOutput::SilentDevice, error)) << error;
    ASSERT_TRUE(audio::soundLoadTrack(path.c_str(), error)) << error;
    EXPECT_EQ(audio::soundFrequency(), kRate);
    audio::soundPlay();
    audio::soundSetPosition(0);
    audio::soundEnableSpectrum(true);

    const uint64_t start = SDL_GetPerformanceCounter();
    uint32_t last = audio::soundPosition();
    bool monotonic = true;
    while (SDL_GetPerformanceCounter() - start < SDL_GetPerformanceFrequency() * 6 / 10) {
        SDL_Delay(5);
        const uint32_t now = audio::soundPosition();
        if (now < last) monotonic = false;
        last = now;
    }
    const double elapsed =
        static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
    const double played = static_cast<double>(last) / kRate;
    RecordProperty("played_ms", static_cast<int>(played * 1000));
    RecordProperty("elapsed_ms", static_cast<int>(elapsed * 1000));
    EXPECT_TRUE(monotonic);
    EXPECT_GT(played, 0.3 * elapsed) << "played " << played << " s in " << elapsed << " s";
    EXPECT_LT(played, elapsed + 0.25) << "played " << played << " s in " << elapsed << " s";

    const float* spectrum = audio::soundSpectrum();
    const int bin = static_cast<int>(440.0 * 1024 / kRate + 0.5);
    EXPECT_GT(spectrum[bin], 0.2f);

    audio::soundSetVolume(0);
    audio::soundClose();
    audio::soundClose();  // a second close does no harm
    EXPECT_EQ(audio::soundFrequency(), 0);
}

// A track shorter than the show on a real device: once it has played out, the device says
// so (the show clock then runs on the timer alone) and the position stays at its end.
TEST(SoundDevice, ATrackThatHasPlayedOutSaysSo) {
    TempDir dir;
    const std::string path = dir.file("short.ogg");
    ASSERT_TRUE(writeOggVorbis(path, kRate, 2, sineSamples(kRate, 2, 0.2, 440.0, 0.5), 0.1f));
    std::string error;
    ASSERT_TRUE(audio::soundInit(kRate, audio::SoundOutput::SilentDevice, error)) << error;
    ASSERT_TRUE(audio::soundLoadTrack(path.c_str(), error)) << error;
    audio::soundPlay();
    audio::soundSetPosition(0);
    EXPECT_FALSE(audio::soundFinished());
    const uint64_t start = SDL_GetPerformanceCounter();
    while (!audio::soundFinished() && SDL_GetPerformanceCounter() - start < SDL_GetPerformanceFrequency() * 10)
        SDL_Delay(10);
    EXPECT_TRUE(audio::soundFinished());
    EXPECT_EQ(audio::soundPosition(), static_cast<uint32_t>(0.2 * kRate));
    audio::soundClose();
    EXPECT_FALSE(audio::soundFinished());
}

// Live playback of a prefetched track starts on its first seconds while the rest decodes:
// a position past them waits for the rest instead of stopping at their end, and the spectrum
// there is the rest's. The tone changes after 5 s; the player starts on the first 8.
TEST(SoundDevice, PrefetchedTrackPlaysOnPastItsOpening) {
    TempDir dir;
    const std::string path = dir.file("two-tones.ogg");
    const double binWidth = static_cast<double>(kRate) / audio::kSpectrumWindow;
    std::vector<float> samples = sineSamples(kRate, 2, 5.0, 20 * binWidth, 0.8);
    const std::vector<float> second = sineSamples(kRate, 2, 7.0, 60 * binWidth, 0.8);
    samples.insert(samples.end(), second.begin(), second.end());
    ASSERT_TRUE(writeOggVorbis(path, kRate, 2, samples));

    // At once, the rest is still held back and reading past the opening must fetch it; after
    // a quiet while (as when a minimised window draws no frames) the device itself must have
    // taken it in.
    for (const int quietMs : {0, 1500}) {
        SCOPED_TRACE(quietMs);
        audio::soundPrefetchTrack(path.c_str());
        std::string error;
        ASSERT_TRUE(audio::soundInit(kRate, audio::SoundOutput::SilentDevice, error)) << error;
        ASSERT_TRUE(audio::soundLoadTrack(path.c_str(), error)) << error;
        audio::soundPlay();
        audio::soundEnableSpectrum(true);
        SDL_Delay(quietMs);
        audio::soundSetPosition(10 * kRate);
        EXPECT_GE(audio::soundPosition(), static_cast<uint32_t>(10 * kRate));
        EXPECT_FALSE(audio::soundFinished());
        const float* spectrum = audio::soundSpectrum();
        EXPECT_GT(spectrum[60], 0.5f);
        EXPECT_LT(spectrum[20], 0.05f);

        // The end is the whole track's.
        audio::soundSetPosition(12 * kRate - kRate / 10);
        const uint64_t start = SDL_GetPerformanceCounter();
        while (!audio::soundFinished() && SDL_GetPerformanceCounter() - start < SDL_GetPerformanceFrequency() * 10)
            SDL_Delay(10);
        EXPECT_TRUE(audio::soundFinished());
        EXPECT_EQ(audio::soundPosition(), static_cast<uint32_t>(12 * kRate));
        EXPECT_TRUE(audio::soundTrackError().empty()) << audio::soundTrackError();
        audio::soundClose();
    }
}

// Loading the track again while the rest of its first load is still decoding starts afresh:
// the earlier rest is dropped, and the new load is whole and plays past the opening.
TEST(SoundDevice, LoadingAgainWhileTheRestDecodesStartsAfresh) {
    TempDir dir;
    const std::string path = dir.file("twelve-seconds.ogg");
    ASSERT_TRUE(writeOggVorbis(path, kRate, 2, sineSamples(kRate, 2, 12.0, 440.0, 0.5)));
    audio::soundPrefetchTrack(path.c_str());
    std::string error;
    ASSERT_TRUE(audio::soundInit(kRate, audio::SoundOutput::SilentDevice, error)) << error;
    ASSERT_TRUE(audio::soundLoadTrack(path.c_str(), error)) << error;
    ASSERT_TRUE(audio::soundLoadTrack(path.c_str(), error)) << error;
    audio::soundPlay();
    audio::soundSetPosition(10 * kRate);
    EXPECT_GE(audio::soundPosition(), static_cast<uint32_t>(10 * kRate));
    EXPECT_FALSE(audio::soundFinished());
    audio::soundClose();
}

}  // namespace
