/*
 * Accepts any nonzero answer from _isatty, which does not promise exactly 1.
 */
#include "platform/terminal.h"

#include <io.h>

#include <cstdio>

namespace platform {

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace platform
