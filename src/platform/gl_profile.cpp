/*
 * Holds the process-wide choice of context kind and turns a kind into SDL's global attributes.
 * setGlContextAttributes uses the profile it is passed, not the stored one, so a caller who wants
 * the process's choice passes glProfile(). SDL applies these attributes when it creates a window
 * and context, so the call must come before both.
 */
#include "platform/gl_profile.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {
GlProfile processProfile = GlProfile::Compatibility;
}

GlProfile glProfile() { return processProfile; }
void setGlProfile(GlProfile profile) { processProfile = profile; }

void setGlContextAttributes(GlProfile profile, bool shareWithCurrent) {
    switch (profile) {
    case GlProfile::Compatibility:
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        // SDL keeps attributes between calls, so 0 clears a core or ES mask left by an earlier
        // context.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        break;
    case GlProfile::Core:
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        break;
    case GlProfile::Es:
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        break;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWithCurrent ? 1 : 0);
}

}  // namespace platform
