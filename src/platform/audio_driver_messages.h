#pragma once
// The system's audio library may print lines of its own when it finds no sound card, before
// SDL reports the failure that the show then explains in its own words.

namespace platform {

// Drops what the audio library would print by itself. Idempotent.
void silenceAudioDriverMessages();

}  // namespace platform
