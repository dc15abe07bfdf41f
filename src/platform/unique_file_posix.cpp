/*
 * Has mkstemps choose the name and create the file in one step, then closes it and returns the
 * path.
 */
#include "platform/unique_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

std::string createUniqueFile(const std::filesystem::path& folder, const std::string& prefix,
                             const std::string& suffix, std::string& error) {
    const std::string name = (folder / (prefix + "XXXXXX" + suffix)).string();
    // mkstemps overwrites the six X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        error = std::strerror(errno);
        return {};
    }
    close(fd);
    return buffer.data();
}

}  // namespace platform
