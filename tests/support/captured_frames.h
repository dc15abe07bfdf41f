#pragma once
// Frames captured by the built program for end-to-end tests: run a capture of chosen
// moments into a folder, list the PNGs it wrote, read them back as pictures.

#include <filesystem>
#include <string>
#include <vector>

#include "support/rgb_image.h"

// The PNGs in folder in name order, which is frame order; none when the folder is missing.
std::vector<std::filesystem::path> pngsIn(const std::filesystem::path& folder);

// Captures the first frame at or after each of times ("8,25,...") at fps frames per second
// into folder (emptied first), with extra arguments after the usual ones. Fails the test
// when the program does not end with status 0. Returns the PNGs in time order.
std::vector<std::filesystem::path> captureMoments(const std::filesystem::path& data,
                                                  const std::filesystem::path& folder, const std::string& fps,
                                                  const std::string& times,
                                                  const std::vector<std::string>& extra = {});

// The picture in a PNG; fails the test (and gives an empty picture) when it cannot be read.
RgbImage readPicture(const std::filesystem::path& path);
