#pragma once
// Messages to the person running the show: a message box where a display exists, and always
// the same text on stderr.

namespace platform {

void showMessage(const char* caption, const char* text);

}  // namespace platform
