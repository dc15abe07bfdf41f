#pragma once
// The show's own initialisation, run once with the window's context current: the
// off-screen buffer, the film-grain texture, the effect, the music, and the clock at 0.

#include "render/render_context.h"

// loadingHook runs as each picture starts to load (the show window passes clearAndPresent, so
// the display stays black and alive while they load); the music starts once every picture
// is in, and the show time starts at 0 after that.
void initShow(LoadingHook loadingHook);
