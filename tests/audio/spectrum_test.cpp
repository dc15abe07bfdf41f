/*
 * Checks the Fourier transform, the spectrum made from 16-bit samples and the Ogg decoder against
 * results known beforehand. Test tones start as floats and reach computeSpectrum either straight
 * through toPcm or by way of a written and decoded Ogg file, so the spectrum is tried both without
 * and with coding loss. Its tones lie on whole multiples of kBinWidth, which keeps the expected
 * bin values simple. The tests share only constants and helpers, so their order does not matter.
 */
#include "audio/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "audio/fft.h"
#include "platform/ogg_track.h"
#include "support/ogg_writer.h"
#include "support/temp_dir.h"

namespace {

constexpr int kRate = 44100;
constexpr double kBinWidth = static_cast<double>(kRate) / audio::kSpectrumWindow;

// Samples must lie within -1 to 1: 1.0 becomes 32767, and anything larger would not fit. Rounding
// is symmetric about zero (0.5 gives 16384, -0.5 gives -16384), so negated samples stay exact
// opposites.
std::vector<int16_t> toPcm(const std::vector<float>& samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(samples[i] * 32767.0));
    return pcm;
}

TEST(Fft, MatchesDirectTransform) {
    std::vector<std::complex<double>> data(64);
    // The ramp and the unrelated imaginary part keep the input from being symmetric or periodic,
    // so a swapped or conjugated result would show.
    for (size_t i = 0; i < data.size(); ++i) data[i] = {std::sin(0.3 * i) + 0.1 * i, std::cos(1.7 * i)};
    // The transform works in place, so the direct sum needs its own copy of the input.
    const auto input = data;
    audio::fft(data);
    for (size_t k = 0; k < data.size(); ++k) {
        std::complex<double> sum;
        for (size_t n = 0; n < input.size(); ++n)
            sum += input[n] * std::polar(1.0, -2.0 * M_PI * static_cast<double>(k * n) / input.size());
        EXPECT_NEAR(std::abs(data[k] - sum), 0.0, 1e-9) << "bin " << k;
    }
}

TEST(Spectrum, FullScaleSineAtBinCentreReadsOne) {
    for (int bin : {8, 40, 200}) {
        // A tone on a bin centre completes whole periods within the window, so nothing leaks
        // beyond the Hann window's own neighbours. The 0.1 s give 4410 frames, and position 3000
        // lies well inside them.
        const auto pcm = toPcm(sineSamples(kRate, 2, 0.1, bin * kBinWidth, 1.0));
        float out[audio::kSpectrumSize];
        // The length is counted in frames, not samples, hence the division by the two channels.
        audio::computeSpectrum(pcm.data(), pcm.size() / 2, 2, 3000, out);
        EXPECT_NEAR(out[bin], 1.0, 1e-3) << "bin " << bin;
        EXPECT_NEAR(out[bin + 1], 0.5, 1e-3);  // the Hann window's neighbour
        EXPECT_LT(out[bin + 4], 1e-3);
        EXPECT_LT(out[bin / 2], 1e-3);
    }
}

TEST(Spectrum, MonoMixAndSilenceOutsideTheTrack) {
    // Opposite channels cancel in the mono mix.
    std::vector<float> stereo = sineSamples(kRate, 2, 0.1, 40 * kBinWidth, 0.8);
    // Odd indices are the second channel of the interleaved pairs. Reading one channel alone would
    // give about 0.8 in bin 40 instead of nothing.
    for (size_t i = 1; i < stereo.size(); i += 2) stereo[i] = -stereo[i];
    const auto pcm = toPcm(stereo);
    float out[audio::kSpectrumSize];
    audio::computeSpectrum(pcm.data(), pcm.size() / 2, 2, 3000, out);
    EXPECT_LT(out[40], 1e-3);

    const auto mono = toPcm(sineSamples(kRate, 1, 0.1, 40 * kBinWidth, 0.5));
    audio::computeSpectrum(mono.data(), mono.size(), 1, 0, out);
    for (float v : out) ASSERT_EQ(v, 0.0f);  // nothing played yet
    audio::computeSpectrum(mono.data(), mono.size(), 1, mono.size() + 1024, out);
    for (float v : out) ASSERT_EQ(v, 0.0f);  // past the end
    // The same samples read 0.5 from within the track, so the zeros above come from the position
    // and not from a silent input.
    audio::computeSpectrum(mono.data(), mono.size(), 1, 3000, out);
    EXPECT_NEAR(out[40], 0.5, 1e-3);
}

TEST(Spectrum, RealOggVorbisTrack) {
    TempDir dir;
    const std::string path = dir.file("sine.ogg");
    const int bin = 40;
    ASSERT_TRUE(writeOggVorbis(path, kRate, 2, sineSamples(kRate, 2, 1.0, bin * kBinWidth, 1.0)));
    platform::DecodedTrack track;
    std::string error;
    ASSERT_TRUE(platform::decodeOggFile(path.c_str(), track, error)) << error;
    EXPECT_EQ(track.rate, kRate);
    EXPECT_EQ(track.channels, 2);
    EXPECT_NEAR(static_cast<double>(track.frameCount()), kRate, 64);

    float out[audio::kSpectrumSize];
    audio::computeSpectrum(track.samples.data(), track.frameCount(), track.channels, kRate / 2, out);
    // Vorbis is lossy, so the bounds are wider here than for the samples made directly.
    EXPECT_NEAR(out[bin], 1.0, 0.03);
    EXPECT_LT(out[bin + 5], 0.02);
    EXPECT_LT(out[5], 0.02);
}

// The opening handed out while decoding is the start of the whole track, frame for frame,
// and comes once, only when the track is longer than it.
TEST(OggTrack, OpeningIsTheStartOfTheWholeTrack) {
    TempDir dir;
    const std::string path = dir.file("three-seconds.ogg");
    ASSERT_TRUE(writeOggVorbis(path, kRate, 2, sineSamples(kRate, 2, 3.0, 700.0, 0.5)));
    for (const double seconds : {1.0, 2.5, 10.0}) {
        std::vector<platform::DecodedTrack> openings;
        platform::DecodedTrack whole;
        std::string error;
        ASSERT_TRUE(platform::decodeOggFile(path.c_str(), whole, error, seconds,
                                            [&](platform::DecodedTrack opening) { openings.push_back(opening); }))
            << error;
        // The track lasts 3 s: asking for 10 s must hand out nothing, while 1 s and 2.5 s must
        // each hand out one opening.
        if (seconds > 3.0) {
            EXPECT_TRUE(openings.empty()) << seconds;
            continue;
        }
        ASSERT_EQ(openings.size(), 1u) << seconds;
        const platform::DecodedTrack& opening = openings[0];
        EXPECT_EQ(opening.rate, kRate);
        EXPECT_EQ(opening.channels, 2);
        // The opening may run past the length asked for: 2.5 s needs at least 110250 frames.
        EXPECT_GE(opening.frameCount(), static_cast<size_t>(seconds * kRate)) << seconds;
        // This has to stop the test on failure, because the comparison below reads as many samples
        // from the whole track as the opening holds.
        ASSERT_LT(opening.frameCount(), whole.frameCount()) << seconds;
        EXPECT_TRUE(std::equal(opening.samples.begin(), opening.samples.end(), whole.samples.begin())) << seconds;
    }
}

TEST(OggTrack, MissingAndForeignFilesFail) {
    TempDir dir;
    platform::DecodedTrack track;
    std::string error;
    EXPECT_FALSE(platform::decodeOggFile(dir.file("absent.ogg").c_str(), track, error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    const std::string text = dir.file("text.ogg");
    FILE* f = std::fopen(text.c_str(), "wb");
    std::fputs("this is not a sound file at all, just some words to read", f);
    // Closing flushes the text to disk before the decoder opens the file.
    std::fclose(f);
    EXPECT_FALSE(platform::decodeOggFile(text.c_str(), track, error));
    EXPECT_EQ(track.frameCount(), 0u);
}

}  // namespace
