#pragma once
// The program's side of the web page it runs in (index.html): what it tells the page, and
// what the page's buttons and keys tell it. Only the web build has these.

#include <functional>

namespace platform {

// How far the loading has come, 0..1, and what is loading; the page draws its bar.
void pageLoadProgress(double share, const char* what);
// Everything is loaded: the page offers its Play button (browsers start sound only after a
// click) or, in its test mode, says nothing.
void pageReadyToPlay();
// The show has started: the page hides its own screens and shows the canvas.
void pageShowStarted();
// The program is over with this exit status: 0 = the show ended (the page says so and offers
// to play it again); otherwise the page shows what went wrong.
void pageProgramEnded(int status);

// What the page's Play button and Escape key do.
void onPagePlay(std::function<void()> play);
void onPageEscape(std::function<void()> escape);

}  // namespace platform
