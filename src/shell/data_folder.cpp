/*
 * Candidate paths are built purely from the text of the two folders; the disk is touched only when
 * the list is searched for the music file.
 */
#include "shell/data_folder.h"

#include <system_error>

#include "audio/music.h"

namespace fs = std::filesystem;

std::vector<fs::path> dataFolderCandidates(const fs::path& programFolder, const fs::path& workingFolder) {
    std::vector<fs::path> candidates;
    if (!programFolder.empty()) {
        // Named without "..", so that a message lists the folders as a person would type them.
        fs::path folder = programFolder.lexically_normal();
        // "/opt/x/bin/" keeps its final slash when normalised; dropping it lets the next step
        // reach "/opt/x", not "/opt/x/bin" again.
        if (folder.filename().empty() && folder.has_relative_path()) folder = folder.parent_path();
        const fs::path prefix = folder.has_relative_path() ? folder.parent_path() : folder;
        candidates = {folder / "data", prefix / "share" / "halvex3"};
    }
    if (!workingFolder.empty()) candidates.push_back(workingFolder);
    return candidates;
}

bool holdsShowData(const fs::path& folder) {
    // With an error code, a missing or unreadable folder counts as false instead of throwing, so
    // the search moves on.
    std::error_code ec;
    return fs::is_regular_file(folder / fs::path(kMusicFile).lexically_normal(), ec);
}

fs::path firstDataFolder(const std::vector<fs::path>& candidates) {
    for (const fs::path& folder : candidates)
        if (holdsShowData(folder)) return folder;
    return {};
}
