// Starts the built halvex3 as a child process, headless, and checks how it ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/show_data.h"
#include "support/temp_dir.h"

// Starts the built program as a child process and judges it by exit status, captured output and
// the frame files it leaves behind. Each test makes its own TempDir and hands it to runHalvex,
// which spawns the child with a filtered environment, waits for it and returns a RunResult. The
// capture test then lists the frames and reads the first one's size from its header. The child's
// output goes to fixed file names in that directory, so a second run in the same test overwrites
// the first; RunResult therefore holds the text itself.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
    // Stays -1 when the child could not be started, a value that neither an exit code nor 128 plus
    // a signal can take.
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, which pngSize turns into 0 by 0.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs halvex3 with the given arguments in an environment without any display, so the
// program has to find its own way to render headless.
RunResult runHalvex(const std::vector<std::string>& args, const TempDir& scratch) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // rfind with position 0 is a prefix test, and the "=" keeps longer names that merely begin
        // alike. The inherited audio driver is dropped so that the dummy entry added below is the
        // only one.
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("SDL_AUDIODRIVER=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    // These pointers lead into the strings of env, so env must not grow or change from here until
    // the spawn.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string program = std::string(HALVEX_TEST_BINARY_DIR) + "/halvex3";
    std::vector<std::string> argvStrings = {program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string outPath = scratch.file("stdout.txt");
    const std::string errPath = scratch.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files rather than pipes: the parent blocks in waitpid without reading, and a full pipe would
    // stall the child.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    RunResult result;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        result.err = "cannot start " + program;
        return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A child killed by a signal gets 128 plus its number, as in a shell: signal 11 gives 139. A
    // crash thus never looks like exit status 0, 1 or 2.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

// Width and height from a PNG file's header.
std::pair<int, int> pngSize(const fs::path& path) {
    const std::string bytes = readFile(path);
    // 24 bytes reach exactly to the end of the height: 8 of signature, 8 of chunk length and type,
    // then 4 each for width and height.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        // The casts stop bytes above 127 from being sign-extended. A width of 800 is stored as 0,
        // 0, 3, 32, and 3 * 256 + 32 = 800.
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return {be32(16), be32(20)};
}

std::vector<std::string> framesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting puts the earliest frame first, given zero-padded
    // names.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(HalvexE2E, HelpAndVersionExitZero) {
    TempDir scratch;
    const RunResult help = runHalvex({"--help"}, scratch);
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("--capture"), std::string::npos);
    const RunResult version = runHalvex({"--version"}, scratch);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("halvex3 ", 0), 0u) << version.out;
}

TEST(HalvexE2E, BadOptionExitsTwoNamingIt) {
    TempDir scratch;
    const RunResult r = runHalvex({"--bogus"}, scratch);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--bogus"), std::string::npos) << r.err;
}

TEST(HalvexE2E, CaptureOfAShortStretchEndsByItself) {
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", true);
    const fs::path out = scratch.path() / "frames";
    const RunResult r = runHalvex({"--no-sound", "--no-dialogs", "--data", data.string(), "--capture",
                                   out.string() + "/", "--fps", "20", "--from", "0.3", "--to", "0.6"},
                                  scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    // stderr is a file here: progress comes as plain lines, never refreshed in place.
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
    const std::vector<std::string> frames = framesIn(out);
    // Frames 0..5 fall before 0.3 s (computed, not kept); about six are kept up to 0.6 s.
    ASSERT_GE(frames.size(), 5u) << r.err;
    EXPECT_LE(frames.size(), 8u);
    // A string comparison, valid because the digits are padded to equal length. At 20 frames a
    // second 0.3 s is frame 6, so this leaves one frame of slack.
    EXPECT_GE(frames.front(), "000005.png");
    const auto [width, height] = pngSize(out / frames.front());
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

TEST(HalvexE2E, MissingMusicExitsNonZeroNamingTheFile) {
    TempDir scratch;
    const fs::path data = showDataFolder(scratch.path() / "data", false);
    const RunResult r = runHalvex({"--no-sound", "--no-dialogs", "--data", data.string(), "--capture",
                                   (scratch.path() / "frames").string() + "/", "--to", "0.1"},
                                  scratch);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Orrinade.ogg"), std::string::npos) << r.err;
}

TEST(HalvexE2E, MissingDataFolderExitsNonZero) {
    TempDir scratch;
    const RunResult r = runHalvex({"--no-dialogs", "--data", (scratch.path() / "absent").string(), "--capture",
                                   (scratch.path() / "frames").string() + "/"},
                                  scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("absent"), std::string::npos) << r.err;
}

}  // namespace
