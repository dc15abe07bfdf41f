#include "platform/audio_driver_messages.h"

namespace platform {

// Windows' audio drivers print nothing to the console by themselves.
void silenceAudioDriverMessages() {}

}  // namespace platform
