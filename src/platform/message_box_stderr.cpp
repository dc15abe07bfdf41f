// The stderr half of showMessage, for builds without the windowing layer's message boxes.

#include <cstdio>

#include "platform/message_box.h"

namespace platform {

void showMessage(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

}  // namespace platform
