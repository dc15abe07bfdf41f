/*
 * Tries random names until one can be created as a new file, then closes it and returns its path
 * in UTF-8. Just a name already taken leads to another try, up to 100 in all; a different error
 * ends the search at once.
 */
#include "platform/unique_file.h"

#include <windows.h>

#include <random>

#include "platform/text_encoding.h"

namespace platform {

std::string createUniqueFile(const std::filesystem::path& folder, const std::string& prefix,
                             const std::string& suffix, std::string& error) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // The array is 37 bytes, 36 characters and the closing null, so the highest index drawn is 35.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    // Starting from the code that means "try again" lets the loop make its first pass.
    DWORD code = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && code == ERROR_FILE_EXISTS; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
        const std::filesystem::path path = folder / pathFromUtf8(name + suffix);
        // CREATE_NEW fails when the name exists, so two programs never get the same file.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return utf8FromPath(path);
        }
        code = GetLastError();
    }
    error = code == ERROR_ACCESS_DENIED ? "permission denied" : "error " + std::to_string(code);
    return {};
}

}  // namespace platform
