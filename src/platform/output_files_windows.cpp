#include "platform/output_files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/text_encoding.h"
#include "platform/unique_file.h"

namespace fs = std::filesystem;

namespace {

std::string windowsError(DWORD code) {
    return code == ERROR_ACCESS_DENIED ? "permission denied"
           : code == ERROR_DISK_FULL   ? "no space left on the disk"
                                       : "error " + std::to_string(code);
}

}  // namespace

std::string makeTemporaryFile(const fs::path& folder, const std::string& suffix, std::string& error) {
    std::string reason;
    const std::string made = platform::createUniqueFile(folder, kTemporaryPrefix, suffix, reason);
    if (made.empty()) error = "cannot write in the folder " + platform::utf8FromPath(folder) + " (" + reason + ")";
    return made;
}

bool commitTemporaryFile(const std::string& temporary, const std::string& target, bool replace, std::string& error) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when target exists, however late it appeared.
    const DWORD flags = replace ? MOVEFILE_REPLACE_EXISTING : 0;
    if (MoveFileExW(platform::pathFromUtf8(temporary).c_str(), platform::pathFromUtf8(target).c_str(), flags))
        return true;
    const DWORD code = GetLastError();
    error = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS
                ? target + " appeared while it was being written; the new one is not put in its place"
                : "cannot put " + target + " in place (" + windowsError(code) + ")";
    return false;
}

OutputLock::~OutputLock() {
    if (fd_ < 0) return;
    _close(fd_);
    _wunlink(platform::pathFromUtf8(path_).c_str());
}

bool OutputLock::acquire(const fs::path& target, bool isFolder, std::string& error) {
    path_ = outputLockPath(target, isFolder);
    // Opened without sharing: a second process cannot open the same lock file until the
    // first one closes it, which its end does too.
    int fd = -1;
    const errno_t failed = _wsopen_s(&fd, platform::pathFromUtf8(path_).c_str(), _O_RDWR | _O_CREAT | _O_BINARY,
                                     _SH_DENYRW, _S_IREAD | _S_IWRITE);
    if (failed != 0) {
        error = failed == EACCES ? "another capture is writing " + platform::utf8FromPath(target) + " now"
                                 : "cannot lock " + platform::utf8FromPath(target) + " (" + std::strerror(failed) + ")";
        return false;
    }
    fd_ = fd;
    return true;
}

FileNameLimits fileNameLimits(const fs::path&) {
    // NTFS and FAT32 take 255 characters a name; the whole path is not limited for a program
    // whose manifest declares long paths, and 260 otherwise, which the system reports itself.
    return {255, 0};
}
