#pragma once
// The show's own initialisation, run once with the window's context current: the
// off-screen buffer, the film-grain texture, the effect, the music, and the clock at 0.
void initShow();
