#pragma once
// Where the show's data (music/, textures/, fonts/) is found when no --data names a folder:
// beside the program in a build tree or an unpacked zip, in share/halvex3 of the prefix an
// install put the program under (PREFIX/bin/halvex3 reads PREFIX/share/halvex3), and last the
// folder the program was started in, where the show has always looked for its files.

#include <filesystem>
#include <vector>

// The folders to look in, in order, for a program that lives in programFolder and was started
// in workingFolder: its data/ folder, then ../share/halvex3, then the working folder. An empty
// folder (one that cannot be told) adds no candidate.
std::vector<std::filesystem::path> dataFolderCandidates(const std::filesystem::path& programFolder,
                                                        const std::filesystem::path& workingFolder);

// Whether folder holds the show's data: its music track, the one file every run reads.
bool holdsShowData(const std::filesystem::path& folder);

// The first of the candidates that holds the data; empty when none does.
std::filesystem::path firstDataFolder(const std::vector<std::filesystem::path>& candidates);
