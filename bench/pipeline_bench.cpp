// Cost of one frame of the show at 800x600 on this machine's GL, split into its stages:
// the off-screen passes (second sequence, main scene), the glow feedback passes, the
// read-backs with their CPU blurs and uploads, and the composition on the window.
//
// Needs the show's data folder (music/ is not read): $HALVEX_DATA_DIR, else ../data beside
// this binary's folder (the build tree's data). Run headless with SDL_VIDEODRIVER=offscreen.
// HALVEX_BENCH_GL=core (or es) draws through the shader backend on an OpenGL 3.3 core (or
// OpenGL ES 3.0) context instead of the fixed-function one, as `halvex3 --gl` does.

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/frame_input.h"
#include "math/billboard.h"
#include "platform/headless_gl.h"
#include "render/draw/backend_choice.h"
#include "render/draw/draw.h"
#include "render/draw_state.h"
#include "render/pbuffer.h"
#include "render/render_context.h"
#include "render/texture_slot.h"
#include "show/frame_clock.h"
#include "show/frame_composition.h"
#include "show/main_demo.h"
#include "show/shadowed_pass.h"
#include "show/window_composition.h"

namespace {

platform::GlProfile benchProfile() {
    const char* gl = std::getenv("HALVEX_BENCH_GL");
    const std::string name = gl ? gl : "";
    return name == "core" ? platform::GlProfile::Core
           : name == "es" ? platform::GlProfile::Es
                          : platform::GlProfile::Compatibility;
}

// Waits until everything drawn so far is on the picture (what the backend still queues too).
void finish() {
    draw::flush();
    glFinish();
}

std::filesystem::path dataFolder() {
    if (const char* env = std::getenv("HALVEX_DATA_DIR")) return env;
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "data";
}

// One window, one off-screen buffer, one demo object with its textures, for every benchmark.
struct Rig {
    platform::HeadlessGl gl;
    std::unique_ptr<RenderContext> ctx;
    Pbuffer target;
    std::unique_ptr<MainDemo> demo;
    FrameInput input;
    std::string error;

    Rig() {
        const std::filesystem::path data = dataFolder();
        if (!std::filesystem::exists(data / "textures" / "superfilm3.jpg")) {
            error = "no show data in " + data.string() + " (set HALVEX_DATA_DIR)";
            return;
        }
        if (!platform::openHeadlessGl(gl, 800, 600, error, benchProfile())) return;
        draw::useBackendFor(gl.profile);
        std::filesystem::current_path(data);
        ctx = std::make_unique<RenderContext>();
        createPbuffer(target);
        ctx->loadJpegTexture("textures/superfilm3.jpg", 90000);
        ctx->createOutlineFont();
        demo = std::make_unique<MainDemo>();
        demo->init(*ctx);
        // A spectrum of moderate music: the displaced picture bends without tearing apart.
        for (int i = 0; i < 512; ++i) input.spectrum[i] = i < 100 ? 0.08f : 0.01f;
    }
    bool ready() const { return demo != nullptr; }
};

Rig& rig() {
    static Rig r;
    return r;
}

double showTime(const benchmark::State& state) { return static_cast<double>(state.range(0)) / 10.0; }

bool prepare(benchmark::State& state) {
    if (!rig().ready()) {
        state.SkipWithError(rig().error.c_str());
        return false;
    }
    finish();
    return true;
}

// A few frames before T so the feedback textures hold a picture of that moment.
void settle(double T) {
    Rig& r = rig();
    r.demo->setTime(T - 0.1);
    for (int frame = 0; frame < 6; ++frame) {
        double dt = 1.0 / 60;
        r.demo->render(dt, r.target, *r.ctx, r.input);
    }
    finish();
}

void BM_RenderFrame(benchmark::State& state) {
    if (!prepare(state)) return;
    Rig& r = rig();
    const double T = showTime(state);
    settle(T);
    for (auto _ : state) {
        r.demo->setTime(T);
        double dt = 1.0 / 60;
        r.demo->render(dt, r.target, *r.ctx, r.input);
        finish();
    }
}

void BM_SecondSequencePass(benchmark::State& state) {
    if (!prepare(state)) return;
    Rig& r = rig();
    const double T = showTime(state);
    settle(T);
    r.demo->setTime(T);
    const double level = 0.7;
    for (auto _ : state) {
        usePbuffer(*r.ctx, r.target, 512);
        r.demo->renderSecondSequence(*r.ctx, level);
        finish();
    }
    useWindow(*r.ctx, r.target);
}

void BM_MainScenePass(benchmark::State& state) {
    if (!prepare(state)) return;
    Rig& r = rig();
    const double T = showTime(state);
    settle(T);
    r.demo->setTime(T);
    gCurrentDemo = r.demo.get();
    for (auto _ : state) {
        const PassCamera camera{Vec3(0, 10, 0), Vec3(0, 0, 0), Vec3(0, 1, 0)};
        r.ctx->fovOffset = r.demo->savedFovOffset;
        renderShadowedPass(*r.ctx, r.target, nullptr, mainSceneCallback, 0, 32, 0, camera, camera, 1, 800, 0);
        r.ctx->fovOffset = 0;
        resetDrawState();
        finish();
    }
    useWindow(*r.ctx, r.target);
}

// The main scene's glow: one feedback pass up to T = 124, two after.
void BM_GlowFeedback(benchmark::State& state) {
    if (!prepare(state)) return;
    Rig& r = rig();
    const double T = showTime(state);
    settle(T);
    for (auto _ : state) {
        r.ctx->sourceWidth = 800;
        if (T > 124) {
            feedbackPass(*r.ctx, r.target, 0, 51, 256, 0.9);
            r.ctx->sourceWidth = 512;
            feedbackPass(*r.ctx, r.target, 51, 52, 128, 0.77);
        } else {
            feedbackPass(*r.ctx, r.target, 0, 52, 128, 0.77);
        }
        r.ctx->sourceWidth = 512;
        finish();
    }
    useWindow(*r.ctx, r.target);
}

// Read-back of one 128x128 glow, its blurs (2 for the main scene, 3 for the second
// sequence) and the upload.
void BM_ReadBackAndBlur(benchmark::State& state) {
    if (!prepare(state)) return;
    Rig& r = rig();
    const int blurs = static_cast<int>(state.range(0));
    usePbuffer(*r.ctx, r.target, 128);
    const GLuint glow = slotTexture(*r.ctx, 52);
    for (auto _ : state) {
        readBack(glow, 128, 128, r.demo->blurBufferA.data());
        uint8_t* a = r.demo->blurBufferA.data();
        uint8_t* b = r.demo->blurBufferB.data();
        for (int pass = 0; pass < blurs; ++pass) blur128(pass % 2 ? b : a, pass % 2 ? a : b);
        uploadImage(glow, 128, 128, r.demo->blurBufferA.data());
        finish();
    }
    useWindow(*r.ctx, r.target);
}

void BM_Blur128(benchmark::State& state) {
    std::vector<uint8_t> a(128 * 128 * 3, 100);
    std::vector<uint8_t> b(128 * 128 * 3);
    for (auto _ : state) {
        blur128(a.data(), b.data());
        benchmark::DoNotOptimize(b.data());
    }
}

void BM_ComposeWindow(benchmark::State& state) {
    if (!prepare(state)) return;
    Rig& r = rig();
    const double T = showTime(state);
    settle(T);
    const double b = envelopeBase(T);
    for (auto _ : state) {
        usePbuffer(*r.ctx, r.target, 128);
        composeWindow(*r.demo, *r.ctx, r.target, r.input, b, 0.7 - b, T);
        finish();
    }
}

// Show times (tenths of a second): opening, first part, a dip, the fluid, after the turn,
// the fractal part, the vines, the closing.
void showTimes(benchmark::internal::Benchmark* b) {
    for (int t : {200, 350, 600, 1100, 1300, 1600, 1850}) b->Arg(t);
}

}  // namespace

BENCHMARK(BM_RenderFrame)->Apply(showTimes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SecondSequencePass)->Arg(350)->Arg(1240)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainScenePass)->Apply(showTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlowFeedback)->Arg(600)->Arg(1300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBackAndBlur)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeWindow)->Apply(showTimes)->Unit(benchmark::kMillisecond);

namespace {

// The fixed costs under the passes, to set the per-block figures against.

// One clear of the off-screen buffer's colour and depth, whole (1024x1024) or cut by the
// scissor to the square a pass uses.
void BM_PbufferClear(benchmark::State& state) {
    if (!prepare(state)) return;
    Rig& r = rig();
    const int side = static_cast<int>(state.range(0));
    usePbuffer(*r.ctx, r.target, 128);
    draw::scissor(0, 0, side, side);
    if (side < 1024) draw::enable(draw::Cap::ScissorTest);
    for (auto _ : state) {
        draw::clear(draw::ColorBufferBit | draw::DepthBufferBit);
        finish();
    }
    draw::disable(draw::Cap::ScissorTest);
    useWindow(*r.ctx, r.target);
}

// N additive, textured layers over the letterboxed window: the unit the composition is made of.
void BM_CompositionLayers(benchmark::State& state) {
    if (!prepare(state)) return;
    Rig& r = rig();
    useWindow(*r.ctx, r.target);
    resetDrawState();
    draw::loadIdentity();
    draw::lookAt(1.395, 0.03833, 0, 0, 0.03833, 0, 0, 1, 0);
    draw::enable(draw::Cap::Texture2D);
    draw::disable(draw::Cap::DepthTest);
    draw::enable(draw::Cap::Blend);
    draw::blendFunc(draw::Blend::One, draw::Blend::One);
    bindTextureSlot(*r.ctx, 52);
    draw::scissor(0, 100, 800, 393);
    draw::enable(draw::Cap::ScissorTest);
    draw::color(0.1f, 0.1f, 0.1f);
    for (auto _ : state) {
        for (int layer = 0; layer < state.range(0); ++layer) {
            draw::pushMatrix();
            billboardRotated(0, 1.3, 1.3);
            draw::popMatrix();
        }
        finish();
    }
    draw::disable(draw::Cap::ScissorTest);
}

// The shadowed main-scene pass around an empty scene: clears, state and the 800x600 copy.
void BM_EmptyMainScenePass(benchmark::State& state) {
    if (!prepare(state)) return;
    Rig& r = rig();
    for (auto _ : state) {
        const PassCamera camera{Vec3(0, 10, 0), Vec3(0, 0, 0), Vec3(0, 1, 0)};
        renderShadowedPass(*r.ctx, r.target, nullptr, nullptr, 0, 32, 0, camera, camera, 1, 800, 0);
        resetDrawState();
        finish();
    }
    useWindow(*r.ctx, r.target);
}

}  // namespace

BENCHMARK(BM_PbufferClear)->Arg(1024)->Arg(512)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositionLayers)->Arg(1)->Arg(5)->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyMainScenePass)->Unit(benchmark::kMillisecond);
