#pragma once
// Where the install rules put halvex3's files under a prefix, for the install and package
// tests to compare with what they find: worked out from the layout a Linux program has, not
// read from the install rules themselves.

#include <filesystem>
#include <string>
#include <vector>

// Icon sizes of the hicolor theme the icon is drawn in.
inline const std::vector<int> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// Paths relative to the prefix (bin/halvex3, share/halvex3/..., ...) of every installed file.
std::vector<std::string> expectedInstalledFiles();

// Runs `cmake --install` of this build with DESTDIR=stage and the prefix; "" on success, else
// what went wrong.
std::string stageInstall(const std::filesystem::path& stage, const std::string& prefix);
