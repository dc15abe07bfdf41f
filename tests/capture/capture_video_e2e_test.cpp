// Captures of the built halvex3 to video through the real ffmpeg, checked with ffprobe:
// frame count, duration, streams, sound in step with the picture, unsafe output names, and
// each way a capture can fail.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ogg_writer.h"
#include "support/program_run.h"
#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kToneOnset = 1.0;  // seconds of silence before the test track's tone

// The show's pictures and a 3-second track: silence, then from kToneOnset a loud tone, so
// the position of the onset in a captured video tells where its sound starts.
fs::path onsetDataFolder(const fs::path& folder) {
    showDataFolder(folder, false);
    fs::create_directories(folder / "music");
    std::vector<float> samples = sineSamples(kRate, 2, 3.0, 440.0, 0.5);
    // The samples are interleaved stereo, hence the factor 2: 1.0 s * 44100 frames * 2 channels
    // silences the first 88200 floats. The cast to whole frames comes before the doubling, so the
    // cut cannot split a left/right pair.
    std::fill(samples.begin(), samples.begin() + static_cast<long>(kToneOnset * kRate) * 2, 0.0f);
    writeOggVorbis((folder / kShowMusicFile).string(), kRate, 2, samples, 0.8f);
    return folder;
}

ProgramSetup withArguments(std::vector<std::string> arguments) {
    ProgramSetup setup;
    setup.arguments = std::move(arguments);
    return setup;
}

// The iterator gives entries in no set order, so the tests compare the result only with an empty
// list or a single name.
std::vector<std::string> fileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// Show times of the kept frames, from a --frame-times file.
std::vector<double> keptShowTimes(const fs::path& csv) {
    // Each row after the header is one kept frame, so the length of the result is also the number
    // of frames the video should have. A file that cannot be opened gives an empty list.
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    std::vector<double> times;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string frame, time;
        std::getline(fields, frame, ',');
        std::getline(fields, time, ',');
        times.push_back(std::stod(time));
    }
    return times;
}

// Index of the first sample of the video's sound (mono, 44.1 kHz) louder than a tenth of
// full scale; -1 when none.
long firstLoudSample(const fs::path& video, const fs::path& scratch) {
    const fs::path pcm = scratch / "sound.s16";
    ProgramSetup setup;
    // Mixing to one channel at kRate, without a header, makes the position of each 16-bit value in
    // the file its sample index. The file: prefix keeps ffmpeg from reading a colon in the path as
    // a protocol.
    setup.arguments = {"-v", "error", "-nostdin", "-y", "-i", "file:" + video.string(), "-map", "0:a:0",
                       "-ac", "1", "-ar", std::to_string(kRate), "-f", "s16le", "file:" + pcm.string()};
    if (runProgram(onPath("ffmpeg"), setup).status != 0) return -1;
    std::ifstream in(pcm, std::ios::binary);
    int16_t sample = 0;
    // Both signs are tested because the tone may swing either way first. The loop ends when a read
    // comes up short, so sound that stays quiet falls through to -1.
    for (long i = 0; in.read(reinterpret_cast<char*>(&sample), sizeof sample); ++i)
        if (sample > 3277 || sample < -3277) return i;
    return -1;
}

// fps is the text handed to --fps and fpsValue the same rate as a number, so the two must agree.
// audioCodec is what the container named by the extension of name is expected to hold.
struct VideoCase {
    const char* name;
    const char* fps;
    double fpsValue;
    const char* from;
    const char* to;
    const char* audioCodec;
};

// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of
// VideoCase.
void PrintTo(const VideoCase& c, std::ostream* out) { *out << c.name << " at " << c.fps << " fps"; }

class CaptureVideoE2E : public ::testing::TestWithParam<VideoCase> {};

TEST_P(CaptureVideoE2E, FramesDurationStreamsAndSoundInStep) {
    const VideoCase& c = GetParam();
    TempDir scratch;
    const fs::path data = onsetDataFolder(scratch.path() / "data");
    const fs::path video = scratch.path() / c.name;
    const fs::path times = scratch.path() / "times.csv";
    const ProgramRun r = runHalvex(withArguments({"--no-dialogs", "--data", data.string(), "--capture", video.string(),
                                                  "--fps", c.fps, "--from", c.from, "--to", c.to, "--frame-times",
                                                  times.string()}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("frame "), std::string::npos) << "no progress line: " << r.err;
    EXPECT_NE(r.err.find("95th percentile"), std::string::npos) << "no summary: " << r.err;
    // These times are the reference for the checks below: their count gives the expected frames
    // and duration, the first one the expected sound onset. The assertion has to stop the test on
    // an empty list, since front() would be undefined.
    const std::vector<double> shown = keptShowTimes(times);
    ASSERT_GE(shown.size(), 5u);

    const std::string picture = probeMedia(video.string(),
                                           "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames", "v",
                                           true);
    EXPECT_EQ(probeValue(picture, "codec_name"), "h264") << picture;
    EXPECT_EQ(probeValue(picture, "pix_fmt"), "yuv420p");
    EXPECT_EQ(probeValue(picture, "width"), "800");
    EXPECT_EQ(probeValue(picture, "height"), "600");
    // ffprobe writes rates as fractions, so "10" is expected back as "10/1", while "30000/1001" is
    // compared as it stands.
    EXPECT_EQ(probeValue(picture, "r_frame_rate"), std::string(c.fps).find('/') == std::string::npos
                                                       ? std::string(c.fps) + "/1"
                                                       : std::string(c.fps));
    EXPECT_EQ(probeValue(picture, "nb_read_frames"), std::to_string(shown.size()));

    const double expected = static_cast<double>(shown.size()) / c.fpsValue;
    const std::string format = probeMedia(video.string(), "format=duration", "");
    // The added "0" turns an empty duration into 0, so the check fails instead of std::stod
    // throwing; on a real value it only adds a decimal. A frame lasts 100 ms at 10 fps and about
    // 33 ms at 30000/1001, so one lost or extra frame is far outside the 2 ms allowed.
    EXPECT_NEAR(std::stod(probeValue(format, "duration") + "0"), expected, 0.002) << format;
    const std::string sound = probeMedia(video.string(), "stream=codec_name,duration", "a");
    EXPECT_EQ(probeValue(sound, "codec_name"), c.audioCodec) << sound;

    // The sound starts at the show time of the first kept frame: the tone at kToneOnset of
    // the track sounds at kToneOnset minus that time into the video.
    const long onset = firstLoudSample(video, scratch.path());
    // With the first frame at 0.5 s the onset is due at (1.0 - 0.5) * 44100 = sample 22050, and
    // the 1 ms allowance is about 44 samples.
    const double expectedOnset = (kToneOnset - shown.front()) * kRate;
    EXPECT_NEAR(static_cast<double>(onset), expectedOnset, 0.001 * kRate)
        << "first kept frame at " << shown.front() << " s";
}

// Both stretches begin before kToneOnset and end after it, so the onset falls inside each video.
// The name function drops the five characters of "show.", because gtest does not accept a dot in a
// test name.
INSTANTIATE_TEST_SUITE_P(Containers, CaptureVideoE2E,
                         ::testing::Values(VideoCase{"show.mp4", "10", 10.0, "0.5", "1.5", "aac"},
                                           VideoCase{"show.mkv", "30000/1001", 30000.0 / 1001.0, "0.75", "1.3",
                                                     "flac"}),
                         [](const auto& info) { return std::string(info.param.name).substr(5); });

TEST(CaptureSafetyE2E, AnyOutputNameIsOneArgumentNeverAShellCommand) {
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    const fs::path work = scratch.path() / "work";
    fs::create_directories(work);
    // Relative to the working folder, with a leading dash, quotes, a command substitution,
    // separators and a format pattern.
    const std::string name = "-y $(touch pwned); `touch pwned2` | \"q\" 'a' & 100%d.mp4";
    ProgramSetup setup =
        withArguments({"--no-dialogs", "--data", data.string(), "--capture", name, "--fps", "10", "--to", "0.5"});
    setup.workingFolder = work.string();
    const ProgramRun r = runHalvex(setup);
    ASSERT_EQ(r.status, 0) << r.err;
    // Comparing the whole listing catches a changed name, an expanded %d and any stray file beside
    // the video.
    EXPECT_EQ(fileNames(work), std::vector<std::string>{name});
    EXPECT_FALSE(fs::exists(scratch.path() / "pwned") || fs::exists(work / "pwned") || fs::exists(work / "pwned2"));
    // With the work folder in front, the path no longer starts with a dash that ffprobe would take
    // for an option.
    const std::string probed = probeMedia((work / name).string(), "stream=codec_type", "");
    EXPECT_NE(probed.find("codec_type=video"), std::string::npos) << probed;
    EXPECT_NE(probed.find("codec_type=audio"), std::string::npos) << probed;
}

TEST(CaptureFailureE2E, NoFfmpegOnPath) {
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    fs::create_directories(scratch.path() / "bin");
    fs::create_directories(scratch.path() / "out");
    ProgramSetup setup = withArguments({"--no-dialogs", "--data", data.string(), "--capture",
                                        (scratch.path() / "out" / "show.mp4").string(), "--to", "0.5"});
    // PATH names only the empty bin folder, so the search for ffmpeg has nothing to find.
    setup.environment = {"PATH=" + (scratch.path() / "bin").string()};
    const ProgramRun r = runHalvex(setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot find the ffmpeg program"), std::string::npos) << r.err;
    EXPECT_TRUE(fileNames(scratch.path() / "out").empty());
}

TEST(CaptureFailureE2E, OutputThatCannotBeWritten) {
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    fs::create_directories(scratch.path() / "taken.mkv");
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {scratch.path() / "missing" / "show.mp4", "does not exist"},
        {scratch.path() / "taken.mkv", "is a folder"},
    };
    for (const auto& [output, reason] : cases) {
        const ProgramRun r = runHalvex(
            withArguments({"--no-dialogs", "--data", data.string(), "--capture", output.string(), "--to", "0.5"}));
        // An output refused up front exits with 2, unlike the 1 of a missing or failing ffmpeg. No
        // "frame " in the error text shows that no progress was reported before the refusal.
        EXPECT_EQ(r.status, 2) << output;
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("frame "), std::string::npos) << "rendered before failing: " << r.err;
    }
}

TEST(CaptureFailureE2E, EncoderStoppingEarlyIsReportedWithItsLastWords) {
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    fs::create_directories(scratch.path() / "out");
    // No file may grow at all: ffmpeg cannot write its output and gives up at once.
    ProgramSetup setup = withArguments({"--no-dialogs", "--data", data.string(), "--capture",
                                        (scratch.path() / "out" / "show.mp4").string(), "--fps", "10", "--to", "3"});
    setup.fileSizeLimit = 0;
    const ProgramRun r = runHalvex(setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ffmpeg failed"), std::string::npos) << r.err;
    // "File too large" is the system's text for a write beyond the size limit, so finding it shows
    // that the encoder's own message was passed on.
    EXPECT_NE(r.err.find("too large"), std::string::npos) << "ffmpeg's own message is missing: " << r.err;
    EXPECT_TRUE(fileNames(scratch.path() / "out").empty()) << "the unfinished video is left behind";
}

// The expected status follows the shell convention of 128 plus the signal number: SIGINT is 2 and
// gives 130, SIGTERM 15 gives 143, SIGHUP 1 gives 129.
struct InterruptCase {
    int signal;
    int status;
};

void PrintTo(const InterruptCase& c, std::ostream* out) { *out << "signal " << c.signal; }

class CaptureInterruptE2E : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(CaptureInterruptE2E, LeavesAPlayableVideoOfWhatWasRendered) {
    const InterruptCase& c = GetParam();
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    const fs::path video = scratch.path() / "show.mp4";
    ProgramSetup setup =
        withArguments({"--no-dialogs", "--data", data.string(), "--capture", video.string(), "--fps", "10"});
    // Waiting for the first progress text means the signal arrives once rendering is under way. No
    // --to is given, so the interruption, not a short stretch, is what ends the capture.
    setup.signalWhenErrorShows = "frame ";
    setup.signal = c.signal;
    const ProgramRun r = runHalvex(setup);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    const std::string probed = probeMedia(video.string(), "stream=nb_read_frames", "v", true);
    const std::string frames = probeValue(probed, "nb_read_frames");
    ASSERT_FALSE(frames.empty()) << "unreadable video: " << r.err;
    EXPECT_GE(std::stoi(frames), 1);
    const std::string format = probeMedia(video.string(), "format=duration", "");
    // The length has to match the frames that were really written: 7 frames at 10 fps must last
    // 0.7 s.
    EXPECT_NEAR(std::stod(probeValue(format, "duration") + "0"), std::stoi(frames) / 10.0, 0.002);
}

INSTANTIATE_TEST_SUITE_P(Signals, CaptureInterruptE2E,
                         ::testing::Values(InterruptCase{SIGINT, 130}, InterruptCase{SIGTERM, 143},
                                           InterruptCase{SIGHUP, 129}),
                         [](const auto& info) {
                             return info.param.signal == SIGINT ? "Int" : info.param.signal == SIGTERM ? "Term" : "Hup";
                         });

}  // namespace
