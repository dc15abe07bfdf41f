#include "shell/show_init.h"

#include "audio/music.h"
#include "render/draw/draw.h"
#include "render/pbuffer.h"
#include "render/render_context.h"
#include "shell/window_state.h"
#include "show/effect.h"
#include "show/main_demo.h"
#include "timing/demo_clock.h"
#include "timing/timer.h"

namespace {

inline constexpr int kFilmGrainSlot = 90000;

MusicOutput musicOutput() {
    if (runMode().capture) return MusicOutput::Virtual;
    if (runMode().noSound) return MusicOutput::Silent;
    return MusicOutput::Device;
}

}  // namespace

void initShow(LoadingHook loadingHook) {
    RenderContext& ctx = renderContext();
    ctx.displayMode = 2;
    gDisplayMode = 2;
    ctx.loadingHook = loadingHook;

    // The buffer's context must exist before any texture or display list, so that it
    // shares them all.
    createPbuffer(pbuffer());

    ctx.textureSlotBase = 0;
    ctx.loadJpegTexture("textures/superfilm3.jpg", kFilmGrainSlot);
    draw::bindTexture(ctx.textureSlots[kFilmGrainSlot]);
    draw::texParameter(draw::TexParam::MagFilter, draw::TexValue::Linear);
    draw::texParameter(draw::TexParam::MinFilter, draw::TexValue::Linear);

    // The show's one demo object, never deleted: it owns every other texture and the
    // generated data, all made by its init.
    auto* demo = new MainDemo();
    effectTable[0] = demo;
    demo->init(ctx);

    // Everything is loaded before the music starts, and the show time starts after both.
    startMusic(musicOutput());
    resetTimer();
    DemoClock& clock = demoClock();
    clock.lastRead = readTimer();
    clock.time = 0.0;
}
