/*
 * Finds the program's folder through the /proc/self/exe link and words the advice for a missing
 * program.
 */
#include "platform/program_location.h"

namespace platform {

std::filesystem::path programFolder() {
    // Taking an error code makes a failed read return an empty path instead of throwing.
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : program.parent_path();
}

std::string missingProgramAdvice(const std::string& name) {
    return "cannot find the " + name + " program on PATH; install it (Debian: apt-get install " + name + ")";
}

}  // namespace platform
