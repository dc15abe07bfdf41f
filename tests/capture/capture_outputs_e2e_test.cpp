// What a capture does with its outputs and its requests, through the built halvex3: a
// short music track ends the show where it ends, and says so, requests that cannot be met are
// refused before rendering, existing outputs are never replaced unasked, two captures never
// write one output, and a full disk leaves earlier files as they were and no partial file
// under a final name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ogg_writer.h"
#include "support/program_run.h"
#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr double kShowEnd = 191.15;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ProgramRun capture(const fs::path& data, std::vector<std::string> arguments) {
    ProgramSetup setup;
    setup.arguments = {"--no-dialogs", "--data", data.string()};
    setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
    return runHalvex(setup);
}

// Names in folder that start with prefix.
std::vector<std::string> namesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
}

// Show time of the last kept frame in a --frame-times file; -1 when there is none.
double lastShowTime(const fs::path& csv) {
    std::ifstream in(csv);
    std::string line, last;
    std::getline(in, line);
    while (std::getline(in, line)) last = line;
    if (last.empty()) return -1.0;
    return std::stod(last.substr(last.find(',') + 1));
}

// The show's pictures with a track of the given length.
fs::path dataWithTrack(const fs::path& folder, double seconds) {
    showDataFolder(folder, false);
    fs::create_directories(folder / "music");
    writeOggVorbis((folder / kShowMusicFile).string(), 44100, 2, sineSamples(44100, 2, seconds, 330.0, 0.3), 0.1f);
    return folder;
}

// A track shorter than the show (a cut or damaged file) ends the show where it ends, and the
// program says so at start-up and in its summary; the capture still succeeds (the show ran
// as far as its music), but a stretch wholly after the music's end keeps nothing and fails.
TEST(CaptureShortTrackE2E, TheShowEndsWhereItsMusicEndsAndSaysSo) {
    TempDir scratch;
    const fs::path data = dataWithTrack(scratch.path() / "data", 11.0);
    const std::string said = "halvex3: the music ends at 11.00 s, before the show's end at 191.15 s: the show ends there\n";
    const fs::path stretch = scratch.path() / "stretch.csv";
    const ProgramRun part = capture(data, {"--capture", "/dev/null", "--fps", "5", "--to", "30", "--frame-times",
                                           stretch.string()});
    ASSERT_EQ(part.status, 0) << part.err;
    EXPECT_EQ(part.err.rfind(said, 0), 0u) << part.err;
    EXPECT_NE(part.err.find("halvex3: the music ended at 11.00 s, and the show with it"), std::string::npos) << part.err;
    EXPECT_GT(lastShowTime(stretch), 11.0 - 0.25);
    EXPECT_LE(lastShowTime(stretch), 11.0);

    const ProgramRun after = capture(data, {"--capture", "/dev/null", "--fps", "5", "--at", "20"});
    EXPECT_EQ(after.status, 1);
    EXPECT_EQ(after.err.rfind(said, 0), 0u) << after.err;
    EXPECT_NE(after.err.find("no frame fell in the captured stretch before the music's end at 11.00 s"),
              std::string::npos)
        << after.err;

    // With the whole track nothing of this is said.
    if (showDataBuilt()) {
        const ProgramRun whole = capture(fs::path(HALVEX_TEST_DATA_DIR), {"--capture", "/dev/null", "--fps", "5", "--to", "1"});
        ASSERT_EQ(whole.status, 0) << whole.err;
        EXPECT_EQ(whole.err.find("music end"), std::string::npos) << whole.err;
    }
}

// A file that is no Ogg Vorbis track ends the program before any frame, naming the file as
// it lies in the data folder.
TEST(CaptureShortTrackE2E, ATrackThatCannotBeReadIsNamed) {
    TempDir scratch;
    const fs::path data = dataWithTrack(scratch.path() / "data", 1.0);
    std::ofstream(data / kShowMusicFile, std::ios::binary | std::ios::trunc) << std::string(4096, '\x5a');
    const ProgramRun r = capture(data, {"--capture", "/dev/null", "--fps", "5", "--to", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Cannot load the music file \"music/[Vantrel] Orrinade.ogg\": not an Ogg Vorbis file"),
              std::string::npos)
        << r.err;
}

// The show's clock follows its music: up to where a cut track ends, every frame is the one
// the whole track gives, byte for byte (the frame steps and show times do not depend on the
// track's length), and no frame lies beyond it.
TEST(CaptureShortTrackE2E, FramesBeforeACutTracksEndAreThoseOfTheWholeTrack) {
    if (!showDataBuilt()) GTEST_SKIP() << "needs the generated data (HALVEX_ASSETS=ON)";
    TempDir scratch;
    const fs::path whole(HALVEX_TEST_DATA_DIR);
    const fs::path cut = scratch.path() / "data";
    fs::copy(whole, cut, fs::copy_options::recursive);
    // The track's bytes cut at 12 s of its 195 s, as a broken download would leave it.
    const fs::path track = cut / kShowMusicFile;
    fs::resize_file(track, fs::file_size(track) * 12 / 195);
    const auto frames = [&](const fs::path& data, const fs::path& folder) {
        fs::create_directories(folder);
        const ProgramRun r = capture(data, {"--capture", (folder / "").string(), "--fps", "5", "--from", "8", "--to", "30",
                                            "--frame-times", (folder / "times.csv").string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return r;
    };
    const ProgramRun fromCut = frames(cut, scratch.path() / "cut");
    const ProgramRun fromWhole = frames(whole, scratch.path() / "whole");
    const size_t at = fromCut.err.find("halvex3: the music ends at ");
    ASSERT_NE(at, std::string::npos) << fromCut.err;
    const double musicEnd = std::stod(fromCut.err.substr(at + std::string("halvex3: the music ends at ").size()));
    ASSERT_GT(musicEnd, 9.0);
    ASSERT_LT(musicEnd, 14.0);
    EXPECT_LE(lastShowTime(scratch.path() / "cut" / "times.csv"), musicEnd);
    // The spectrum of the last moments reads samples past the cut: those frames may differ.
    // (Frame n shows the show near (n + 1) / 5 s.)
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(scratch.path() / "cut")) {
        if (entry.path().extension() != ".png") continue;
        const fs::path other = scratch.path() / "whole" / entry.path().filename();
        ASSERT_TRUE(fs::exists(other)) << other;
        const long frame = std::stol(entry.path().stem().string());
        if ((frame + 1) * 0.2 > musicEnd - 0.5) continue;
        EXPECT_EQ(readText(entry.path()), readText(other)) << "frame " << entry.path().filename() << " differs";
        ++compared;
    }
    EXPECT_GE(compared, 5);
}

// One kept frame's line of a --frame-times file.
struct TimesLine {
    long frame = 0;
    double showTime = 0, renderMs = 0, outputMs = 0, renderCpuMs = 0;
};

TEST(CaptureFrameTimesE2E, EveryKeptFrameHasItsTimesAndItsCpuCost) {
    TempDir scratch;
    const fs::path data = dataWithTrack(scratch.path() / "data", 3.0);
    const fs::path times = scratch.path() / "times.csv";
    const ProgramRun r = capture(data, {"--capture", "/dev/null", "--fps", "10", "--from", "0.5", "--to", "1.2",
                                        "--frame-times", times.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(times);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "frame,show_time,render_ms,output_ms,render_cpu_ms");
    std::vector<TimesLine> lines;
    while (std::getline(in, line)) {
        TimesLine t;
        char rest = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%ld,%lf,%lf,%lf,%lf%c", &t.frame, &t.showTime, &t.renderMs, &t.outputMs,
                              &t.renderCpuMs, &rest),
                  5)
            << line;
        lines.push_back(t);
    }
    // About seven frames at 10 fps between 0.5 and 1.2 s of show time, numbered in turn.
    ASSERT_GE(lines.size(), 5u);
    // The driver draws on the CPU here, so every frame costs CPU time, and no stretch can hold
    // more CPU time than every core running all along it (1 ms of rounding allowed).
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (size_t i = 0; i < lines.size(); ++i) {
        const TimesLine& t = lines[i];
        EXPECT_EQ(t.frame, lines.front().frame + static_cast<long>(i));
        EXPECT_GE(t.showTime, 0.5);
        EXPECT_LE(t.showTime, 1.2);
        if (i > 0) {
            EXPECT_GT(t.showTime, lines[i - 1].showTime);
        }
        EXPECT_GT(t.renderMs, 0.0);
        EXPECT_GE(t.outputMs, 0.0);
        EXPECT_GT(t.renderCpuMs, 0.0) << "frame " << t.frame;
        EXPECT_LE(t.renderCpuMs, t.renderMs * cores + 1.0) << "frame " << t.frame;
    }
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;  // OUT stands for an output in the test's folder
    const char* said;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class CaptureRefusedE2E : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CaptureRefusedE2E, BeforeAnyFrameIsRendered) {
    const RefusedCase& c = GetParam();
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    const fs::path out = scratch.path() / "out";
    fs::create_directories(out);
    std::vector<std::string> arguments;
    for (const std::string& a : c.arguments) arguments.push_back(a.rfind("OUT", 0) == 0 ? out.string() + a.substr(3) : a);
    const ProgramRun r = capture(data, arguments);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("rendered"), std::string::npos) << "rendered before refusing: " << r.err;
    EXPECT_TRUE(fs::is_empty(out)) << "left something in the output folder";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CaptureRefusedE2E,
    ::testing::Values(
        RefusedCase{"from_past_the_end", {"--capture", "OUT/f/", "--from", "500", "--to", "600"}, "at or past the end"},
        RefusedCase{"from_far_past_the_end", {"--capture", "OUT/show.mp4", "--from", "1e12"}, "at or past the end"},
        RefusedCase{"at_far_past_the_end", {"--capture", "OUT/f/", "--at", "3,1e12"}, "at or past the end"},
        RefusedCase{"to_at_the_end", {"--capture", "/dev/null", "--to", "191.15"}, "at or past the end"},
        RefusedCase{"rate_too_low_for_any_frame", {"--capture", "OUT/f/", "--fps", "1/999999999"},
                    "no frame would be kept"},
        RefusedCase{"stretch_shorter_than_the_first_step", {"--capture", "OUT/f/", "--fps", "1/10", "--to", "5"},
                    "no frame would be kept"},
        RefusedCase{"name_too_long", {"--capture", "OUT/" + std::string(300, 'a') + ".mp4"}, "the file system holds"},
        RefusedCase{"folder_not_writable", {"--capture", "/proc/self/show.mp4"}, "cannot write"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureOverwriteE2E, ExistingOutputsAreKeptUnlessOverwriteIsGiven) {
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    const fs::path video = scratch.path() / "show.mp4";
    const fs::path frames = scratch.path() / "frames";
    const fs::path times = scratch.path() / "times.csv";
    std::ofstream(video) << "an earlier video";
    fs::create_directories(frames);
    std::ofstream(frames / "000003.png") << "an earlier frame";
    std::ofstream(times) << "earlier times";
    for (const auto& [arguments, said] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--capture", video.string(), "--to", "0.5"}, "already exists; give --overwrite"},
             {{"--capture", frames.string() + "/", "--to", "0.5"}, "already holds frames"},
             {{"--capture", "/dev/null", "--to", "0.5", "--frame-times", times.string()}, "already exists"}}) {
        const ProgramRun r = capture(data, arguments);
        EXPECT_EQ(r.status, 2) << arguments[1];
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    }
    EXPECT_EQ(readText(video), "an earlier video");
    EXPECT_EQ(readText(frames / "000003.png"), "an earlier frame");
    EXPECT_EQ(readText(times), "earlier times");

    // Temporaries of an earlier run killed long ago are swept; fresh ones (maybe another
    // capture's) and other names are left.
    const fs::path stale = scratch.path() / ".halvex3-Ab12Cd.mp4";
    const fs::path fresh = scratch.path() / ".halvex3-Ef34Gh.mp4";
    const fs::path other = scratch.path() / ".halvex3-notes.txt.bak";
    for (const fs::path& p : {stale, fresh, other}) std::ofstream(p) << "x";
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(25));
    fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::hours(25));

    const ProgramRun r = capture(data, {"--capture", video.string(), "--fps", "10", "--to", "0.5", "--overwrite"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(probeValue(probeMedia(video.string(), "stream=codec_name", "v"), "codec_name"), "");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(other));
    fs::remove(fresh);
    EXPECT_EQ(namesStartingWith(scratch.path(), ".halvex3-").size(), 1u) << "only the unrelated file is left";
}

TEST(CaptureOverwriteE2E, TwoCapturesOfOneOutputAtOnceOneRefuses) {
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    const fs::path video = scratch.path() / "show.mp4";
    ProgramRun first;
    std::thread running([&] { first = capture(data, {"--capture", video.string(), "--fps", "10", "--to", "1.5"}); });
    // The second starts once the first holds its output (or, on a slow machine, once it has
    // even finished): either way it must refuse.
    for (int i = 0; i < 600 && namesStartingWith(scratch.path(), ".halvex3-lock").empty() && !fs::exists(video); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const ProgramRun second = capture(data, {"--capture", video.string(), "--fps", "10", "--to", "1.5"});
    running.join();
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(second.status, 2) << second.err;
    EXPECT_TRUE(second.err.find("another capture is writing") != std::string::npos ||
                second.err.find("already exists") != std::string::npos)
        << second.err;
    EXPECT_NE(probeValue(probeMedia(video.string(), "stream=nb_read_frames", "v", true), "nb_read_frames"), "");
    EXPECT_TRUE(namesStartingWith(scratch.path(), ".halvex3-").empty());
}

TEST(CaptureInterruptTwiceE2E, SecondSignalWhileFinishingKeepsTheEarlierVideo) {
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    const fs::path video = scratch.path() / "show.mp4";
    std::ofstream(video) << "an earlier video";
    ProgramSetup setup;
    setup.arguments = {"--no-dialogs", "--data", data.string(), "--capture", video.string(), "--fps", "10",
                       "--overwrite"};
    setup.signalWhenErrorShows = "frame ";
    setup.signal = SIGINT;
    // A different signal, so the two cannot merge into one pending signal.
    setup.secondSignal = SIGTERM;
    const ProgramRun r = runHalvex(setup);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("was left as it was"), std::string::npos) << r.err;
    EXPECT_EQ(readText(video), "an earlier video");
    EXPECT_TRUE(namesStartingWith(scratch.path(), ".halvex3-").empty()) << "temporary files left behind";
}

// A small tmpfs mounted for the test: a disk that fills up. Needs root.
class SmallDisk {
public:
    SmallDisk(const fs::path& folder, const std::string& size) : folder_(folder) {
        fs::create_directories(folder);
        if (geteuid() != 0) {
            reason_ = "mounting a small disk needs root";
            return;
        }
        ProgramSetup setup;
        setup.arguments = {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder.string()};
        const ProgramRun r = runProgram(onPath("mount"), setup);
        mounted_ = r.status == 0;
        if (!mounted_) reason_ = "cannot mount a tmpfs: " + r.err;
    }
    ~SmallDisk() {
        if (!mounted_) return;
        ProgramSetup setup;
        setup.arguments = {folder_.string()};
        runProgram(onPath("umount"), setup);
    }
    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    // Fills the disk until only `room` bytes are left (about: tmpfs counts in pages).
    void leave(uintmax_t room) const {
        const uintmax_t available = fs::space(folder_).available;
        if (available > room) std::ofstream(folder_ / "filler", std::ios::binary) << std::string(available - room, 'f');
    }

private:
    fs::path folder_;
    bool mounted_ = false;
    std::string reason_;
};

TEST(CaptureFullDiskE2E, FailedFinalStepKeepsTheEarlierVideoByteForByte) {
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    const SmallDisk disk(scratch.path() / "disk", "1m");
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const fs::path video = scratch.path() / "disk" / "show.mp4";
    const std::vector<std::string> arguments = {"--capture", video.string(), "--fps", "10", "--to", "1", "--overwrite"};
    ASSERT_EQ(capture(data, arguments).status, 0);
    const std::string earlier = readText(video);
    // Room for the encoded picture (a few dark frames), not for a second whole video with
    // its sound beside it.
    disk.leave(earlier.size() * 2 / 3);
    const ProgramRun r = capture(data, arguments);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("ffmpeg failed while adding the music"), std::string::npos) << r.err;
    EXPECT_EQ(readText(video), earlier) << "the earlier video changed";
    EXPECT_TRUE(namesStartingWith(video.parent_path(), ".halvex3-").empty()) << "temporary files left behind";
}

TEST(CaptureFullDiskE2E, FramesAndFrameTimesAreWholeOrAbsentWithTheCauseNamed) {
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    const SmallDisk disk(scratch.path() / "disk", "1m");
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const fs::path frames = scratch.path() / "disk" / "frames";
    // Room for two or three frames of the dark opening.
    disk.leave(20000);
    const ProgramRun r = capture(data, {"--capture", frames.string() + "/", "--fps", "10", "--to", "1.5"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    int whole = 0;
    for (const auto& entry : fs::directory_iterator(frames)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".halvex3-"), std::string::npos) << "temporary file left: " << name;
        const std::string png = readText(entry.path());
        // A complete PNG ends with its IEND chunk.
        ASSERT_GE(png.size(), 12u) << name;
        EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << name << " is cut";
        ++whole;
    }
    EXPECT_GE(whole, 1);

    // The frame times on a full disk: the capture fails and says why; no file appears.
    disk.leave(0);
    const fs::path times = scratch.path() / "disk" / "times.csv";
    const ProgramRun t =
        capture(data, {"--capture", "/dev/null", "--fps", "10", "--to", "0.5", "--frame-times", times.string()});
    EXPECT_EQ(t.status, 1) << t.err;
    EXPECT_NE(t.err.find("cannot write the frame times"), std::string::npos) << t.err;
    EXPECT_NE(t.err.find("No space left on device"), std::string::npos) << t.err;
    EXPECT_FALSE(fs::exists(times));
}

}  // namespace
