#pragma once
// What the program says to a command line that asks for no show: the help, the version, or
// what was wrong with it. The desktop program and the web page answer alike.

#include <cstdio>
#include <optional>

#include "shell/command_line.h"

// Help and version go to `out` (status 0); a mistake goes to `err` as "halvex3: <what>",
// followed by the line `errorHint` when one is given (status 2). A command line that runs the
// show is not answered: nothing is written and the result is empty.
std::optional<int> answerWithoutShow(const CommandLine& command, std::FILE* out, std::FILE* err,
                                     const char* errorHint);
