/*
 * Ends all of SDL's subsystems in one call, whichever were started.
 */
#include "platform/shutdown.h"

#include <SDL2/SDL.h>

namespace platform {

void shutdown() { SDL_Quit(); }

}  // namespace platform
