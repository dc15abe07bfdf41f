#include "platform/capture_signals.h"

#include <signal.h>

namespace {

volatile sig_atomic_t gInterrupt = 0;
volatile sig_atomic_t gInterruptCount = 0;

void onInterrupt(int sig) {
    gInterrupt = sig;
    gInterruptCount = gInterruptCount + 1;
}

}  // namespace

void installCaptureSignalHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onInterrupt;
    // No SA_RESTART: a blocked write returns, and the loop sees the flag at once.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal asks the same as SIGTERM: stop, and leave what was rendered.
    sigaction(SIGHUP, &action, nullptr);
    struct sigaction ignore {};
    sigemptyset(&ignore.sa_mask);
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
}

int captureInterruptSignal() { return gInterrupt; }

int captureInterruptCount() { return gInterruptCount; }

bool interruptedTwice() { return gInterruptCount >= 2; }
