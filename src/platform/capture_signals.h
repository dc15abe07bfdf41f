#pragma once
// Interrupts during a capture. SIGINT, SIGTERM and SIGHUP only raise a flag: the capture loop stops
// rendering at the next frame and still completes the output, so what was rendered stays
// playable. SIGPIPE is ignored: a broken pipe to the encoder shows up as a write error,
// which is reported with what the encoder said.

// Installs the handlers; call before the video system starts, which then keeps them.
void installCaptureSignalHandlers();

// The signal that asked the capture to stop, or 0.
int captureInterruptSignal();
// How many interrupts arrived. A second one abandons waiting for the encoder.
int captureInterruptCount();
bool interruptedTwice();
