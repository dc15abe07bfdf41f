#pragma once
// A fresh, empty file with a name nobody else uses, made without a race against other programs.

#include <filesystem>
#include <string>

namespace platform {

// Creates folder/<prefix><six random characters><suffix> and returns its path; empty, with
// the reason in error, when no file can be made there.
std::string createUniqueFile(const std::filesystem::path& folder, const std::string& prefix,
                             const std::string& suffix, std::string& error);

}  // namespace platform
