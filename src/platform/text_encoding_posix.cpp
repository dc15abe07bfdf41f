/*
 * Passes arguments and names through byte for byte, without converting or checking that they are
 * UTF-8.
 */
#include "platform/text_encoding.h"

namespace platform {

std::vector<std::string> utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::filesystem::path pathFromUtf8(const std::string& name) { return name; }

std::string utf8FromPath(const std::filesystem::path& path) { return path.string(); }

}  // namespace platform
