#pragma once
// Message boxes of the show. Every message is also printed to stderr, so nothing is lost
// when no box can be shown (no display, or dialogs switched off); a Yes/No question that
// cannot be shown is answered Yes.

namespace platform {

enum class MessageIcon { Information, Exclamation, Stop };

// Off: stderr only, never block. On by default.
void setDialogsEnabled(bool enabled);
bool dialogsEnabled();

void showMessage(const char* text, const char* caption, MessageIcon icon);

// Returns true for Yes.
bool askYesNo(const char* text, const char* caption);

}  // namespace platform
