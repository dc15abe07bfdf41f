#include "platform/output_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace fs = std::filesystem;

std::string makeTemporaryFile(const fs::path& folder, const std::string& suffix, std::string& error) {
    const std::string name = (folder / (std::string(kTemporaryPrefix) + "XXXXXX" + suffix)).string();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write in the folder " + folder.string() + " (" + std::strerror(errno) + ")";
        return {};
    }
    // The finished file gets the permissions of any newly created file, not mkstemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    return buffer.data();
}

bool commitTemporaryFile(const std::string& temporary, const std::string& target, bool replace, std::string& error) {
    const int done = replace ? std::rename(temporary.c_str(), target.c_str())
                             : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (done == 0) return true;
    error = errno == EEXIST ? target + " appeared while it was being written; the new one is not put in its place"
                            : "cannot put " + target + " in place (" + std::strerror(errno) + ")";
    return false;
}

OutputLock::~OutputLock() {
    if (fd_ < 0) return;
    // Unlinked while still held, so a process that opened the same file meanwhile finds it
    // gone when it checks, and makes a fresh one.
    ::unlink(path_.c_str());
    ::close(fd_);
}

bool OutputLock::acquire(const fs::path& target, bool isFolder, std::string& error) {
    path_ = outputLockPath(target, isFolder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            error = "cannot lock " + target.string() + " (" + path_ + ": " + std::strerror(errno) + ")";
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int reason = errno;
            ::close(fd);
            error = reason == EWOULDBLOCK ? "another capture is writing " + target.string() + " now"
                                          : "cannot lock " + target.string() + " (" + std::strerror(reason) + ")";
            return false;
        }
        // The file may have been removed by the holder we waited behind: only a lock on the
        // file that is still there counts.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            fd_ = fd;
            return true;
        }
        ::close(fd);
    }
    error = "cannot lock " + target.string() + ": its lock file keeps changing";
    return false;
}

FileNameLimits fileNameLimits(const fs::path& folder) {
    errno = 0;
    return {pathconf(folder.c_str(), _PC_NAME_MAX), pathconf(folder.c_str(), _PC_PATH_MAX)};
}
