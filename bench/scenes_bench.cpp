// Cost of the main scene on this machine's GL: renderMainScene at 800x600 with the scene
// projection, swept over the whole show at a fixed step of demo time, finished with glFinish
// so the software renderer's deferred work is counted. Prints the median per 10-second
// window of T and, from a second sweep, the median cost of each block per window.
// HALVEX_BENCH_GL=core (or es) draws with the shader backend on that kind of context, as
// halvex3 --gl core does; the default is the fixed-function backend. HALVEX_BENCH_STEP=S
// sweeps with S seconds of demo time per frame instead of 1/15 (a quicker, coarser sweep).
// HALVEX_BENCH_CLOCK=cpu times with the process's CPU time instead of the wall clock: with
// LP_NUM_THREADS=0 llvmpipe draws on the calling thread, so that is the whole cost, and it
// holds on a machine shared with other work where the wall clock does not.
// HALVEX_BENCH_GLYPH_SOLIDS=0 forgets the outline font's glyph solids, so every letter's
// list is called as if none could be left out (the cost without that culling).
// HALVEX_BENCH_VIEWPORT=1 draws into a 1x1 viewport: the same vertices and set-up, next to no
// pixels, which tells a block's vertex work from its filling.
//
// Needs the show's data folder (textures) for a realistic picture: HALVEX_DATA_DIR, else the
// data folder beside the build's bench folder. Run: build/bench/halvex_bench
//   --benchmark_filter=MainScene

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl_profile.h"
#include "platform/headless_gl.h"
#include "render/draw/backend_choice.h"
#include "render/draw/draw.h"
#include "render/render_context.h"
#include "scenes/scene_blocks.h"
#include "show/main_demo.h"

namespace {

constexpr double kDefaultStep = 1.0 / 15;  // demo time per bench frame
constexpr double kShowEnd = 195.0;
constexpr int kWindows = 20;        // 10-second windows of T

using Clock = std::chrono::steady_clock;

bool timesCpu() {
    const char* text = std::getenv("HALVEX_BENCH_CLOCK");
    return text && std::string(text) == "cpu";
}

// A moment of the clock chosen by HALVEX_BENCH_CLOCK, in milliseconds.
double nowMilliseconds() {
    if (timesCpu()) return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

double millisecondsSince(double start) { return nowMilliseconds() - start; }

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::filesystem::path dataFolder() {
    if (const char* env = std::getenv("HALVEX_DATA_DIR")) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return exe.parent_path().parent_path() / "data";
}

// The composition's fluid forcing and step, so the ground moves as in the show.
void stepFluid(FluidSolver& fluid, double T, double dt) {
    const bool runs = T > 15 && T < 116 && !(T > 34.5 && T < 40) && !(T > 52 && T < 55) &&
                      !(T > 74.8 && T < 78) && !(T > 97.9 && T < 102);
    if (!runs) return;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
            if (std::hypot(i - 32.0, j - 32.0) / 45.0 > 0.85) {
                fluid.u[fluid.index(i, j)] = static_cast<float>(std::sin(3.3 * T + 0.4 * i));
                fluid.v[fluid.index(i, j)] = static_cast<float>(std::cos(2.8 * T + 0.33 * j));
            }
    if (T < 99)
        fluid.step(5e-5f, static_cast<float>(1.3 * dt));
    else
        fluid.step(3e-5f, static_cast<float>(dt));
    fluid.toImage(1.9);
}

double benchStep() {
    const char* text = std::getenv("HALVEX_BENCH_STEP");
    const double step = text ? std::atof(text) : 0.0;
    return step > 0.0 ? step : kDefaultStep;
}

bool onePixelViewport() {
    const char* text = std::getenv("HALVEX_BENCH_VIEWPORT");
    return text && std::string(text) == "1";
}

void sceneProjection(const RenderContext& ctx) {
    if (onePixelViewport())
        draw::viewport(0, 0, 1, 1);
    else
        draw::viewport(0, 0, 800, 600);
    draw::matrixMode(draw::MatrixMode::Projection);
    draw::loadIdentity();
    draw::perspective(75 + ctx.fovOffset, 1.0, ctx.zNear, ctx.zFar);
    draw::matrixMode(draw::MatrixMode::ModelView);
    draw::loadIdentity();
}

// Everything drawn so far is on the picture: what the backend queues is sent, then waited for.
void finishDrawing() {
    draw::flush();
    glFinish();
}

platform::GlProfile benchProfile() {
    const char* kind = std::getenv("HALVEX_BENCH_GL");
    const std::string name = kind ? kind : "";
    return name == "core" ? platform::GlProfile::Core
           : name == "es" ? platform::GlProfile::Es
                          : platform::GlProfile::Compatibility;
}

struct Block {
    const char* name;
    void (*draw)(MainDemo&, RenderContext&, double);
};

const Block kBlocks[] = {
    {"surface", scenes::drawFluidSurface},        {"needles", scenes::drawEdgeNeedles},
    {"wire mesh", scenes::drawSinkingWireMesh},   {"plants", scenes::drawPlants},
    {"dark letters", scenes::drawDarkLetters},    {"chrome letters", scenes::drawChromeLetters},
    {"glow disc", scenes::drawGlowDisc},          {"sparks", scenes::drawSparkStreaks},
    {"fractal maps", scenes::updateFractalMaps},  {"fractal points", scenes::drawFractalPoints},
    {"fractal glow", scenes::drawFractalGlow},    {"strips x", scenes::drawLighteningStrips},
    {"strips +", scenes::drawAdditiveStrips},     {"name plates", scenes::drawNamePlates},
    {"vines", scenes::drawVines},                 {"wipe", scenes::drawClosingWipe},
};
constexpr int kBlockCount = static_cast<int>(std::size(kBlocks));

struct Show {
    platform::HeadlessGl gl;
    std::unique_ptr<RenderContext> ctx = std::make_unique<RenderContext>();
    std::unique_ptr<MainDemo> demo = std::make_unique<MainDemo>();
};

bool openShow(Show& show, std::string& error) {
    const platform::GlProfile profile = benchProfile();
    platform::setGlProfile(profile);
    if (!platform::openHeadlessGl(show.gl, 800, 600, error, profile)) return false;
    draw::useBackendFor(profile);
    const auto data = dataFolder();
    if (!std::filesystem::exists(data / "textures" / "envmap5ac.jpg")) {
        error = "no show data in " + data.string() + " (set HALVEX_DATA_DIR)";
        return false;
    }
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(data);
    show.ctx->createOutlineFont();
    show.demo->init(*show.ctx);
    std::filesystem::current_path(here);
    show.ctx->zNear = 0.01;
    show.ctx->zFar = 150;
    if (const char* solids = std::getenv("HALVEX_BENCH_GLYPH_SOLIDS"); solids && std::string(solids) == "0")
        show.ctx->fontSolids.clear();
    return true;
}

// One frame of the show's main scene, with the frame composition's projection rules.
void prepareFrame(Show& show, double T) {
    show.ctx->frameDt = benchStep();
    show.ctx->zNear = T > 174 ? 0.001 : 0.01;
    stepFluid(show.demo->fluid, T, benchStep());
    sceneProjection(*show.ctx);
}

void BM_MainSceneWholeShow(benchmark::State& state) {
    Show show;
    std::string error;
    if (!openShow(show, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> frame[kWindows];
    for (auto _ : state) {
        for (double T = 0; T < kShowEnd; T += benchStep()) {
            prepareFrame(show, T);
            const double start = nowMilliseconds();
            show.demo->renderMainScene(*show.ctx, 1.0, T);
            finishDrawing();
            frame[static_cast<int>(T / 10)].push_back(millisecondsSince(start));
        }
    }
    std::fprintf(stderr, "\nrenderMainScene at 800x600, median ms per frame, by 10-second window of T\n");
    for (int w = 0; w < kWindows; ++w)
        if (!frame[w].empty()) std::fprintf(stderr, "  T %3d-%3d  %7.2f ms\n", 10 * w, 10 * w + 10, median(frame[w]));
    std::vector<double> all;
    for (const auto& f : frame) all.insert(all.end(), f.begin(), f.end());
    state.counters["median_ms"] = median(all);
    draw::releaseBackend();
    platform::closeHeadlessGl(show.gl);
}
BENCHMARK(BM_MainSceneWholeShow)->Iterations(1)->Unit(benchmark::kSecond);

// The blocks one by one, each finished before the next starts: which block costs what.
void BM_MainSceneBlocks(benchmark::State& state) {
    Show show;
    std::string error;
    if (!openShow(show, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> cost[kWindows][kBlockCount];
    for (auto _ : state) {
        for (double T = 0; T < kShowEnd; T += benchStep()) {
            prepareFrame(show, T);
            // The whole routine once for the frame's camera, fog and clear, then each block again.
            show.demo->renderMainScene(*show.ctx, 1.0, T);
            finishDrawing();
            draw::loadIdentity();
            show.ctx->applyCamera();
            draw::enable(draw::Cap::Fog);
            for (int b = 0; b < kBlockCount; ++b) {
                const double start = nowMilliseconds();
                kBlocks[b].draw(*show.demo, *show.ctx, T);
                finishDrawing();
                cost[static_cast<int>(T / 10)][b].push_back(millisecondsSince(start));
            }
        }
    }
    std::fprintf(stderr, "\nblock cost, median ms per frame, by 10-second window of T\n  T       ");
    for (const Block& b : kBlocks) std::fprintf(stderr, "%9.9s", b.name);
    std::fprintf(stderr, "\n");
    for (int w = 0; w < kWindows; ++w) {
        if (cost[w][0].empty()) continue;
        std::fprintf(stderr, "  %3d-%3d ", 10 * w, 10 * w + 10);
        for (int b = 0; b < kBlockCount; ++b) std::fprintf(stderr, "%9.2f", median(cost[w][b]));
        std::fprintf(stderr, "\n");
    }
    draw::releaseBackend();
    platform::closeHeadlessGl(show.gl);
}
BENCHMARK(BM_MainSceneBlocks)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
