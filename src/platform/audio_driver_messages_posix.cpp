#include "platform/audio_driver_messages.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace platform {

namespace {

// The ALSA library prints its own lines to stderr when it finds no sound card. Its error
// handler is replaced by one that drops them. The library is reached by name, as SDL may
// load it either way; both then share the one loaded copy and its handler.
#if defined(__linux__)
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

void silenceAudioDriverMessages() {
#if defined(__linux__)
    static bool silenced = false;
    if (silenced) return;
    silenced = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;  // no ALSA at all: nothing to silence; the library stays loaded otherwise
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreAlsaError);
#endif
}

}  // namespace platform
