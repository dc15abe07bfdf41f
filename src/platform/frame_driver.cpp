#include "platform/frame_driver.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/web_page.h"
#endif

namespace platform {

#ifdef __EMSCRIPTEN__

namespace {

struct Frames {
    std::function<FrameStep()> step;
    std::function<int()> finish;
};

void runOneFrame(void* data) {
    auto* frames = static_cast<Frames*>(data);
    if (frames->step() == FrameStep::Continue) return;
    emscripten_cancel_main_loop();
    const int status = frames->finish();
    delete frames;
    pageProgramEnded(status);
}

}  // namespace

int runFrames(const std::function<FrameStep()>& step, const std::function<int()>& finish) {
    // Frame rate 0: one step per animation frame. Simulating an infinite loop leaves this
    // call for good, so that nothing after it runs before the show is over.
    emscripten_set_main_loop_arg(runOneFrame, new Frames{step, finish}, 0, 1);
    return 0;  // not reached
}

#else

int runFrames(const std::function<FrameStep()>& step, const std::function<int()>& finish) {
    while (step() == FrameStep::Continue) {
    }
    return finish();
}

#endif

}  // namespace platform
