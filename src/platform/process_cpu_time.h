#pragma once
// CPU time the program has used so far, every thread counted (the GL driver's own threads
// included), so that a frame's cost can be told apart from the time a busy machine made it
// wait for a core.

namespace platform {

// Seconds of CPU time, user and system, of the whole process since it started.
double processCpuSeconds();

}  // namespace platform
