#include "platform/web_page.h"

#include <emscripten.h>

#include <utility>

namespace platform {

namespace {

std::function<void()> gPlay;
std::function<void()> gEscape;

}  // namespace

// The page defines Module.halvex3Page with these handlers; a page without them (a test of
// the program alone) loses nothing.
void pageLoadProgress(double share, const char* what) {
    EM_ASM({ if (Module.halvex3Page) Module.halvex3Page.loading($0, UTF8ToString($1)); }, share, what);
}

void pageReadyToPlay() {
    EM_ASM({ if (Module.halvex3Page) Module.halvex3Page.ready(); });
}

void pageShowStarted() {
    EM_ASM({ if (Module.halvex3Page) Module.halvex3Page.started(); });
}

void pageProgramEnded(int status) {
    EM_ASM({ if (Module.halvex3Page) Module.halvex3Page.ended($0); }, status);
}

void onPagePlay(std::function<void()> play) { gPlay = std::move(play); }

void onPageEscape(std::function<void()> escape) { gEscape = std::move(escape); }

}  // namespace platform

// Called by the page (exported by name at link time).
extern "C" {

EMSCRIPTEN_KEEPALIVE void halvex3_play() {
    if (platform::gPlay) platform::gPlay();
}

EMSCRIPTEN_KEEPALIVE void halvex3_escape() {
    if (platform::gEscape) platform::gEscape();
}

}
