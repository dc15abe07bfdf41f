/*
 * Derives the program's folder from the executable path Windows reports, and words the advice for
 * a missing program.
 */
#include "platform/program_location.h"

#include <windows.h>

#include <vector>

namespace platform {

std::filesystem::path programFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A length equal to the buffer's means the path was cut off, so the buffer doubles (260,
        // 520, ...) until it fits.
        if (n < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), n)).parent_path();
        buffer.resize(buffer.size() * 2);
    }
}

std::string missingProgramAdvice(const std::string& name) {
    return "cannot find " + name + ".exe beside halvex3.exe or in a folder on PATH; put " + name +
           ".exe (a Windows build of it) in one of those places";
}

}  // namespace platform
