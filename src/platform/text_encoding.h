#pragma once
// Text handed between the program and the system: command-line arguments and file names are
// UTF-8 strings inside the program whatever the system's own encoding.

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The program's arguments (argv[0] first) as UTF-8.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// A path from a UTF-8 name, and back.
std::filesystem::path pathFromUtf8(const std::string& name);
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace platform
