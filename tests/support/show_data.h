#pragma once
// A data folder the show can run in: the build's own when it holds the music and every
// picture, else a small one made on the spot (a short track and plain pictures).

#include <filesystem>
#include <string>

inline constexpr const char* kShowMusicFile = "music/[Vantrel] Orrinade.ogg";

// Whether the build's data folder holds the music and every picture. Setting the environment
// variable HALVEX_TEST_WITHOUT_DATA makes it answer no, so the suites can be run as on a build
// without the generated data.
bool showDataBuilt();

// Returns the folder to use: the build's data folder when it is complete and music is
// wanted, else `folder`, filled with the pictures (copied from the build's when complete,
// else made here) and, when withMusic, a 2-second track.
std::filesystem::path showDataFolder(const std::filesystem::path& folder, bool withMusic);

// The show's font file, copied into the build's data folder by the build.
std::filesystem::path showFontFile();

// A baseline JPEG (libjpeg-turbo) of size x size with a colour gradient.
bool writeTestJpeg(const std::string& path, int size);
