#pragma once
// The one way a start-up failure ends the program: the message (with its caption) on stderr
// and, where one can be shown, in a message box; the technical detail on stderr; exit
// status 1.

#include <string>

#include "platform/message_box.h"

[[noreturn]] void failStartup(const char* text, const char* caption, platform::MessageIcon icon,
                              const std::string& detail);
