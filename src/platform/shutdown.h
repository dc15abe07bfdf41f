#pragma once
// Stops whatever SDL still runs (the audio device of a window closed by the user, among
// others) before the process ends.
namespace platform {
void shutdown();
}
