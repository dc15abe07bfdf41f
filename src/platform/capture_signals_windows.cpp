// The Windows form of the capture's interrupts (platform/capture_signals.h): Ctrl-C,
// Ctrl-Break and closing the console raise the same flags SIGINT and SIGTERM do elsewhere.
// Writing to a closed pipe is an error return on Windows already, so there is nothing to ignore.
#include "platform/capture_signals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> gInterrupt{0};
std::atomic<int> gInterruptCount{0};

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
            gInterrupt = SIGINT;
            break;
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            gInterrupt = SIGTERM;
            break;
        default:
            return FALSE;
    }
    ++gInterruptCount;
    return TRUE;
}

}  // namespace

void installCaptureSignalHandlers() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

int captureInterruptSignal() { return gInterrupt; }

int captureInterruptCount() { return gInterruptCount; }

bool interruptedTwice() { return gInterruptCount >= 2; }
