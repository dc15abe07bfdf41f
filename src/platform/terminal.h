#pragma once
// Whether the program's diagnostics reach a person at a terminal or a log (a pipe or a file).

namespace platform {

bool stderrIsTerminal();

}  // namespace platform
