#pragma once
// Thread priorities, as each system sets them.

namespace platform {

// Lets the calling thread yield the processor to the others, mildly: work that is not needed
// for seconds still gets done when every core is busy.
void lowerThreadPriority();

}  // namespace platform
