#pragma once
// How a capture writes its files so that nothing half-written looks complete: each file is
// written under a temporary name in its target's folder and renamed over the target only
// once it is whole. Temporary names start with .halvex3- so a capture can find and sweep
// the ones an earlier, killed run left behind. A lock file beside the target keeps two
// captures from writing one output at once.

#include <filesystem>
#include <string>

inline constexpr const char* kTemporaryPrefix = ".halvex3-";

// A fresh, empty file named .halvex3-XXXXXX<suffix> in folder; empty with the reason when
// none can be made.
std::string makeTemporaryFile(const std::filesystem::path& folder, const std::string& suffix, std::string& error);

// Renames temporary over target. Without replace an existing target is left alone and the
// call fails, however late that target appeared. False with the reason; the temporary file
// is then still there for the caller to remove.
bool commitTemporaryFile(const std::string& temporary, const std::string& target, bool replace, std::string& error);

// The lock file that stands for target: inside a frame folder, beside a file (named by a
// hash of the file's name, so that every process picks the same one).
std::string outputLockPath(const std::filesystem::path& target, bool isFolder);

// The longest name part and the longest whole path the file system of folder takes; 0 where
// it sets no limit or does not say.
struct FileNameLimits {
    long nameMax = 0;
    long pathMax = 0;
};
FileNameLimits fileNameLimits(const std::filesystem::path& folder);

// Removes from folder the regular files named like our temporaries (.halvex3-XXXXXX.ext)
// that were last changed more than a day ago; returns how many went.
int sweepStaleTemporaries(const std::filesystem::path& folder);

// An exclusive lock on one output, held while it lives. Released by the process's end too,
// so a killed capture never blocks the next one.
class OutputLock {
public:
    OutputLock() = default;
    ~OutputLock();
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    // Locks target (a file, or a frame folder that exists). False with the reason, also
    // when another process holds the lock.
    bool acquire(const std::filesystem::path& target, bool isFolder, std::string& error);

private:
    int fd_ = -1;
    std::string path_;
};
