/*
 * Clears out temporaries that earlier captures left behind and works out the lock file's path for
 * an output. Neither function keeps state between calls beyond the compiled name pattern.
 */
#include "platform/output_files.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <regex>

#include "platform/text_encoding.h"

namespace fs = std::filesystem;

int sweepStaleTemporaries(const fs::path& folder) {
    // Six letters or digits and then a dot are required, so the lock files named below never match
    // and survive the sweep.
    static const std::regex ours("\\.halvex3-[A-Za-z0-9]{6}\\.[a-z0-9.]+");
    const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    int removed = 0;
    std::error_code ec;
    // With error codes a missing or unreadable folder ends the loop instead of throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!std::regex_match(it->path().filename().string(), ours)) continue;
        if (!it->is_regular_file(fileEc) || it->is_symlink(fileEc)) continue;
        const auto changed = it->last_write_time(fileEc);
        // A file whose age cannot be read is kept.
        if (fileEc || changed > dayAgo) continue;
        if (fs::remove(it->path(), fileEc)) ++removed;
    }
    return removed;
}

namespace {

// FNV-1a: the same name gives the same lock in every process.
uint64_t nameHash(const std::string& name) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

}  // namespace

std::string outputLockPath(const fs::path& target, bool isFolder) {
    if (isFolder) return platform::utf8FromPath(target / ".halvex3-lock");
    char hash[17];
    // Sixteen hex digits and the terminator fill the 17 bytes exactly.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(nameHash(target.filename().string())));
    return platform::utf8FromPath(target.parent_path() / (std::string(".halvex3-lock-") + hash));
}
