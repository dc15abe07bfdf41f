#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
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
    const std::vector<char> frame(1 << 22, 'x');
    bool ok = true;
    for (int i = 0; i < 8 && ok; ++i) ok = child.writeInput(frame.data(), frame.size(), error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("stopped reading"), std::string::npos) << error;
    EXPECT_EQ(child.wait(), 0);
    sigaction(SIGPIPE, &previous, nullptr);
}

volatile sig_atomic_t gSignalled = 0;
void onSignal(int) { gSignalled = 1; }
bool signalled() { return gSignalled != 0; }

// Sends SIGUSR1 to the calling thread, repeatedly, until stopped: whichever blocking call the
// thread is in is interrupted.
class Interrupter {
public:
    Interrupter() : target_(pthread_self()), thread_([this] {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pthread_kill(target_, SIGUSR1);
        }
    }) {}
    ~Interrupter() {
        stop_ = true;
        thread_.join();
    }

private:
    pthread_t target_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(ChildProcess, AProgramThatStopsReadingCanBeAbandonedAndKilled) {
    struct sigaction action {}, previous {};
    action.sa_handler = onSignal;  // no SA_RESTART: blocked calls return EINTR
    sigaction(SIGUSR1, &action, &previous);
    gSignalled = 0;
    ChildProcess child;
    std::string error;
    // sleep never reads its input: the pipe fills and the write blocks.
    ASSERT_TRUE(child.start(findOnPath("sleep"), {"30"}, true, error)) << error;
    const std::vector<char> data(1 << 23, 'x');
    {
        Interrupter interrupter;
        EXPECT_FALSE(child.writeInput(data.data(), data.size(), error, signalled));
        EXPECT_NE(error.find("abandoned"), std::string::npos) << error;
        EXPECT_EQ(child.wait(signalled), 128 + SIGKILL);
    }
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST(ChildProcess, StartingSomethingMissingIsAnError) {
    ChildProcess child;
    std::string error;
    EXPECT_FALSE(child.start("/no/such/program", {}, true, error));
    EXPECT_NE(error.find("/no/such/program"), std::string::npos) << error;
    EXPECT_FALSE(child.running());
}

}  // namespace
