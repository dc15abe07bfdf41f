/*
 * Runs real system programs through ChildProcess to check the path a capture depends on: look up a
 * program, start it, feed its input, wait for its status and read back the end of its error
 * output. Failures to start or write must come back as false with a message in error.
 */
#include "capture/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

namespace {

TEST(ChildProcess, FindsProgramsOnPathOnly) {
    EXPECT_FALSE(findOnPath("sh").empty());
    EXPECT_TRUE(findOnPath("no-such-program-anywhere").empty());
}

TEST(ChildProcess, ArgumentsArriveVerbatimAndStatusAndLastErrorLinesAreKept) {
    ChildProcess child;
    std::string error;
    // The script prints its arguments to stderr, one per line, then fails.
    const std::string script = "for a in \"$@\"; do printf '%s\\n' \"$a\" >&2; done; printf 'a\\rb\\n' >&2; exit 3";
    ASSERT_TRUE(child.start(findOnPath("sh"), {"-c", script, "sh", "$(echo no)", "-x", "a b;c"}, false, error))
        << error;
    EXPECT_EQ(child.wait(), 3);
    EXPECT_EQ(child.lastErrorLines(10), "$(echo no)\n-x\na b;c\nb\n");
    EXPECT_EQ(child.lastErrorLines(1), "b\n");
}

TEST(ChildProcess, WritingToAProgramThatStoppedReadingFailsInsteadOfKillingUs) {
    // As a capture does: a broken pipe must come back as an error, not a signal.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.start(findOnPath("head"), {"-c", "10"}, true, error)) << error;
    // 4 MiB is far more than a pipe normally holds, so a write cannot finish once head has taken
    // its 10 bytes and exited.
    const std::vector<char> frame(1 << 22, 'x');
    bool ok = true;
    for (int i = 0; i < 8 && ok; ++i) ok = child.writeInput(frame.data(), frame.size(), error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("stopped reading"), std::string::npos) << error;
    EXPECT_EQ(child.wait(), 0);
    // The signal setting belongs to the whole process, so it is put back for the tests that
    // follow.
    sigaction(SIGPIPE, &previous, nullptr);
}

TEST(ChildProcess, StartingSomethingMissingIsAnError) {
    ChildProcess child;
    std::string error;
    EXPECT_FALSE(child.start("/no/such/program", {}, true, error));
    EXPECT_NE(error.find("/no/such/program"), std::string::npos) << error;
    EXPECT_FALSE(child.running());
}

}  // namespace
