/*
 * Shows the message, prints any detail, then leaves through std::exit, so static objects are still
 * destroyed.
 */
#include "common/startup_failure.h"

#include <cstdio>
#include <cstdlib>

void failStartup(const char* text, const char* caption, platform::MessageIcon icon, const std::string& detail) {
    platform::showMessage(text, caption, icon);
    if (!detail.empty()) std::fprintf(stderr, "halvex3: %s\n", detail.c_str());
    std::exit(1);
}
