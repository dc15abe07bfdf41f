#include "platform/message_box.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace platform {

namespace {

bool gDialogs = true;

Uint32 boxFlags(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
        case MessageIcon::Exclamation: return SDL_MESSAGEBOX_WARNING;
        case MessageIcon::Stop: return SDL_MESSAGEBOX_ERROR;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

// Boxes need a real display: under the offscreen or dummy video drivers SDL would fail
// at once anyway, and without a driver it would try to start one.
bool boxesPossible() {
    if (!gDialogs) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver) return SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
    return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
}

void printMessage(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

}  // namespace

void setDialogsEnabled(bool enabled) { gDialogs = enabled; }

bool dialogsEnabled() { return gDialogs; }

void showMessage(const char* text, const char* caption, MessageIcon icon) {
    printMessage(text, caption);
    if (boxesPossible()) SDL_ShowSimpleMessageBox(boxFlags(icon), caption, text, nullptr);
}

bool askYesNo(const char* text, const char* caption) {
    printMessage(text, caption);
    if (!boxesPossible()) {
        std::fputs("(no dialog can be shown: answering Yes)\n", stderr);
        return true;
    }
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_WARNING, nullptr, caption, text, 2, buttons, nullptr};
    int answer = -1;
    if (SDL_ShowMessageBox(&data, &answer) != 0) return true;  // the box itself failed: go on
    return answer == 1;
}

}  // namespace platform
