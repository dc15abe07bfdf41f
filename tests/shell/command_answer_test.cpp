/*
 * Checks what the program prints and returns when the command line alone settles the matter,
 * before any show starts. Each test passes arguments through answer(), which parses them, hands
 * the result to answerWithoutShow with two temporary files in place of the standard streams, and
 * reads both files back. A status of 0 goes with help and version, 2 with a mistake, and an empty
 * status means that the show should run.
 */
#include "shell/command_answer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Lets unique_ptr close the file; the deleter is not called for a null pointer.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Flushes before rewinding so that buffered output is in the file, then reads blocks of up to 4096
// bytes until fread returns 0.
std::string contents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    return text;
}

struct Answer {
    std::optional<int> status;
    std::string out, err;
};

Answer answer(std::vector<const char*> args, const char* hint) {
    // The parser expects argv with the program name first, so the tests can leave it out.
    args.insert(args.begin(), "halvex3");
    const CommandLine command = parseCommandLine(static_cast<int>(args.size()), args.data());
    File out(std::tmpfile()), err(std::tmpfile());
    Answer a;
    a.status = answerWithoutShow(command, out.get(), err.get(), hint);
    a.out = contents(out.get());
    a.err = contents(err.get());
    return a;
}

TEST(CommandAnswer, HelpAndVersionOnStandardOutput) {
    const Answer help = answer({"--help"}, "hint");
    ASSERT_EQ(help.status, 0);
    // rfind with position 0 can match at the start only, which makes this a starts-with check.
    EXPECT_EQ(help.out.rfind("usage: halvex3 [options]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--windowed"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const Answer version = answer({"--version"}, "hint");
    ASSERT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("halvex3 ") + HALVEX_VERSION + "\n");
    EXPECT_EQ(version.err, "");
}

TEST(CommandAnswer, AMistakeIsNamedWithTheHintWhenGiven) {
    struct Case {
        const char* hint;
        const char* after;  // what follows the line naming the option
    };
    // The null hint must leave nothing after the first line, not even an empty one.
    for (const Case& c : {Case{"(see --help)", "(see --help)\n"}, Case{nullptr, ""}}) {
        const Answer a = answer({"--fullscreen"}, c.hint);
        ASSERT_EQ(a.status, 2);
        EXPECT_EQ(a.out, "");
        EXPECT_EQ(a.err.rfind("halvex3: ", 0), 0u) << a.err;
        EXPECT_NE(a.err.find("--fullscreen"), std::string::npos) << a.err;
        const size_t firstLineEnd = a.err.find('\n');
        ASSERT_NE(firstLineEnd, std::string::npos);
        EXPECT_EQ(a.err.substr(firstLineEnd + 1), c.after);
    }
}

TEST(CommandAnswer, ARunIsLeftToTheShow) {
    const Answer a = answer({"--windowed", "--no-sound"}, "hint");
    // An empty optional differs from a status of 0, which would mean that the request was already
    // answered.
    EXPECT_EQ(a.status, std::nullopt);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, "");
}

}  // namespace
