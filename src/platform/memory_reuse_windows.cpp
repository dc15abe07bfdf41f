#include "platform/memory_reuse.h"

namespace platform {

// The Windows heap offers no setting for when it gives freed memory back: nothing to do.
void keepFreedMemoryForReuse() {}

}  // namespace platform
