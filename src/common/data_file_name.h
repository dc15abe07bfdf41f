#pragma once
// How messages name a data file: the path the show opens, relative to the data folder, with
// the parts that change nothing left out ("music//x.ogg" reads "music/x.ogg").

#include <filesystem>
#include <string>

inline std::string dataFileName(const char* path) {
    return std::filesystem::path(path).lexically_normal().generic_string();
}
