#pragma once
// Where the running program lives, and where the programs it starts are looked for.

#include <filesystem>
#include <string>

namespace platform {

// The folder holding the running program's executable; empty when it cannot be told.
std::filesystem::path programFolder();

// Where `name` (a program halvex3 starts, like ffmpeg) was looked for and how to provide it,
// for a message that begins "cannot find ...".
std::string missingProgramAdvice(const std::string& name);

}  // namespace platform
