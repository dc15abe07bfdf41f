/*
 * Puts the calling thread one step below normal priority, ignoring a failure.
 */
#include "platform/thread_priority.h"

#include <windows.h>

namespace platform {

void lowerThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

}  // namespace platform
