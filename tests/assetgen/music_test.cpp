// The generated music track, read back with libvorbisfile: its format and length, its
// loudness over the show's time line, the five accented hits, and a spectrum strong enough
// to move the picture.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

namespace {

const std::string kMusic = std::string(HALVEX_TEST_DATA_DIR) + "/music/[Vantrel] Orrinade.ogg";
constexpr double kShowEnd = 191.15;
constexpr double kHits[] = {175.75, 176.56, 176.91, 177.46, 178.04};
constexpr double kSectionChanges[] = {35.5, 53.5, 74.4, 97.4, 122.4, 148.9, 170.8};

struct Track {
    int channels = 0;
    long rate = 0;
    double seconds = 0;
    float peak = 0;
    std::vector<float> mono;  // (left + right) / 2

    // RMS of the mono mix over [from, to) seconds.
    double rms(double from, double to) const {
        const size_t a = static_cast<size_t>(std::max(0.0, from) * rate);
        const size_t b = std::min(mono.size(), static_cast<size_t>(std::max(0.0, to) * rate));
        if (b <= a) return 0;
        double sum = 0;
        for (size_t n = a; n < b; ++n) sum += static_cast<double>(mono[n]) * mono[n];
        return std::sqrt(sum / static_cast<double>(b - a));
    }

    // The show's spectrum at a position: 1024 samples of the mono mix up to it, Hann window,
    // scaled so a full-scale sine at a bin's centre reads 1.0, clamped to [0, 1]. Only the
    // bins up to `bins` are computed.
    std::vector<double> spectrum(double position, int bins) const {
        constexpr int kSize = 1024;
        const long end = static_cast<long>(position * rate);
        std::vector<double> window(kSize);
        for (int i = 0; i < kSize; ++i) {
            const long n = end - kSize + i;
            const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / kSize);
            window[i] = n >= 0 && n < static_cast<long>(mono.size()) ? mono[static_cast<size_t>(n)] * hann : 0.0;
        }
        std::vector<double> out(static_cast<size_t>(bins));
        for (int k = 0; k < bins; ++k) {
            double re = 0, im = 0;
            for (int i = 0; i < kSize; ++i) {
                re += window[i] * std::cos(2 * M_PI * k * i / kSize);
                im -= window[i] * std::sin(2 * M_PI * k * i / kSize);
            }
            out[static_cast<size_t>(k)] = std::min(1.0, std::sqrt(re * re + im * im) * 4.0 / kSize);
        }
        return out;
    }
};

class AssetMusic : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::filesystem::exists(kMusic)) return;
        OggVorbis_File vf;
        if (ov_fopen(kMusic.c_str(), &vf) != 0) return;
        auto t = std::make_unique<Track>();
        const vorbis_info* info = ov_info(&vf, -1);
        t->channels = info->channels;
        t->rate = info->rate;
        t->seconds = ov_time_total(&vf, -1);
        int section = 0;
        float** pcm = nullptr;
        long got;
        while ((got = ov_read_float(&vf, &pcm, 4096, &section)) > 0) {
            for (long i = 0; i < got; ++i) {
                const float l = pcm[0][i];
                const float r = t->channels > 1 ? pcm[1][i] : l;
                t->peak = std::max({t->peak, std::fabs(l), std::fabs(r)});
                t->mono.push_back(0.5f * (l + r));
            }
        }
        ov_clear(&vf);
        track_ = std::move(t);
    }
    static void TearDownTestSuite() { track_.reset(); }

    void SetUp() override {
        if (!std::filesystem::exists(kMusic)) GTEST_SKIP() << "assets not generated (HALVEX_ASSETS=OFF)";
        ASSERT_TRUE(track_) << "libvorbisfile cannot read " << kMusic;
    }

    static std::unique_ptr<Track> track_;
};

std::unique_ptr<Track> AssetMusic::track_;

TEST_F(AssetMusic, IsStereoAt44100HzAndOutlastsTheShow) {
    EXPECT_EQ(track_->channels, 2);
    EXPECT_EQ(track_->rate, 44100);
    EXPECT_GT(track_->seconds, kShowEnd + 1.0);
    EXPECT_LT(track_->seconds, 200.0);
    EXPECT_NEAR(static_cast<double>(track_->mono.size()) / track_->rate, track_->seconds, 0.01);
}

TEST_F(AssetMusic, IsNeverSilentForFiveSecondsBeforeTheShowEnds) {
    for (double t = 0; t + 5.0 <= 190.0; t += 0.5) {
        EXPECT_GT(track_->rms(t, t + 5.0), 0.01) << "window from " << t << " s";
    }
}

TEST_F(AssetMusic, UsesTheFullRangeWithoutClipping) {
    EXPECT_LT(track_->peak, 0.99f);
    EXPECT_GT(track_->peak, 0.7f);
}

TEST_F(AssetMusic, FiveHitsStandOutInShortTermEnergy) {
    for (double hit : kHits) {
        double loudest = 0;
        for (double t = hit - 0.01; t < hit + 0.05; t += 0.005) loudest = std::max(loudest, track_->rms(t, t + 0.02));
        const double before = track_->rms(hit - 0.12, hit - 0.02);
        std::printf("hit at %.2f s: short-term RMS %.3f, %.3f just before\n", hit, loudest, before);
        EXPECT_GT(loudest, 3.0 * before) << "hit at " << hit << " s";
        EXPECT_GT(loudest, 0.2) << "hit at " << hit << " s";
    }
}

TEST_F(AssetMusic, EverySectionChangeComesAfterABreak) {
    for (double change : kSectionChanges) {
        const double breakRms = track_->rms(change - 1.0, change - 0.2);
        const double before = track_->rms(change - 9.0, change - 5.0);
        EXPECT_LT(breakRms, 0.5 * before) << "change at " << change << " s";
    }
}

TEST_F(AssetMusic, SpectrumMovesThePictureWithoutTearingItApart) {
    // Where the show shifts its picture rows sideways by the spectrum (music time up to about
    // 53 s and after about 141 s), work out the mean shift over its 400 rows, as the show
    // computes it at its strongest weight (0.25): row i moves by
    // 10000 a^3 (0.0025 i) 0.25 of the texture, a = 0.28 spectrum[i / 19] + 0.14 spectrum[m],
    // m a random bin in 40..80 (here a fixed spread of them).
    std::vector<double> shifts;
    for (double t = 2.0; t < 186.0; t += 0.25) {
        if (t > 53.0 && t < 141.0) continue;
        const std::vector<double> s = track_->spectrum(t, 81);
        double sum = 0;
        for (int i = 0; i < 400; ++i) {
            const double a = 0.28 * s[static_cast<size_t>(i / 19)] + 0.14 * s[static_cast<size_t>(40 + (i * 37) % 41)];
            sum += 10000.0 * a * a * a * 0.0025 * i * 0.25;
        }
        shifts.push_back(sum / 400.0 / 0.78125);  // as a fraction of the 800-pixel picture
    }
    std::sort(shifts.begin(), shifts.end());
    const double low = shifts[shifts.size() / 10];
    const double median = shifts[shifts.size() / 2];
    const double high = shifts[shifts.size() * 9 / 10];
    std::printf("mean row shift (fraction of the picture): 10%% %.4f, median %.4f, 90%% %.4f\n", low, median, high);
    EXPECT_GT(median, 0.002);  // over a pixel and a half on average, more on the upper rows
    EXPECT_GT(high, 3.0 * median);  // and it pulses with the music
    EXPECT_LT(high, 0.25);
}

}  // namespace
