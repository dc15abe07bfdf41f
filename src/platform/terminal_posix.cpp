/*
 * Asks isatty about the descriptor behind stderr; a pipe or file gives false.
 */
#include "platform/terminal.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

bool stderrIsTerminal() { return isatty(fileno(stderr)) == 1; }

}  // namespace platform
