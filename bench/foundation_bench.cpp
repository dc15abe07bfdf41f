// Costs of the foundation's per-frame path on a headless Mesa context: creating the off-screen buffer,
// a context switch there and back, the presentation blit, the spectrum, and the capture's
// read-back and PNG encoding.

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/spectrum.h"
#include "capture/png_folder_sink.h"
#include "capture/screen_readback.h"
#include "platform/gl_entry_points.h"
#include "platform/glyph_outlines.h"
#include "platform/headless_gl.h"
#include "platform/window.h"
#include "render/outline_font.h"
#include "render/pbuffer.h"
#include "render/draw/draw.h"
#include "render/render_context.h"

namespace {

// One window with its screen picture and off-screen buffer, shared by the GL benchmarks.
struct Stage {
    platform::HeadlessGl gl;
    platform::FramebufferTarget screen;
    Pbuffer buffer;
    bool ready = false;

    Stage() {
        std::string error;
        if (!platform::openHeadlessGl(gl, 800, 600, error)) {
            std::fprintf(stderr, "no GL context: %s\n", error.c_str());
            return;
        }
        ready = platform::createFramebufferTarget(screen, 800, 600);
        createPbuffer(buffer);
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

void BM_CreatePbuffer(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready) return state.SkipWithError("no GL context");
    for (auto _ : state) {
        Pbuffer extra;
        createPbuffer(extra);
        glFinish();
        state.PauseTiming();
        releasePbuffer(extra);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreatePbuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ContextSwitchThereAndBack(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready) return state.SkipWithError("no GL context");
    RenderContext& ctx = renderContext();
    for (auto _ : state) {
        usePbuffer(ctx, s.buffer, 1024);
        useWindow(ctx, s.buffer);
    }
    glFinish();
}
BENCHMARK(BM_ContextSwitchThereAndBack)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PresentationBlit(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready) return state.SkipWithError("no GL context");
    for (auto _ : state) {
        platform::presentScreen(s.gl.window, s.screen);
        glFinish();
    }
}
BENCHMARK(BM_PresentationBlit)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The blit alone, without the buffer swap.
void BM_BlitOnly(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready) return state.SkipWithError("no GL context");
    for (auto _ : state) {
        fbo::bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, s.screen.framebuffer);
        fbo::blitFramebuffer(0, 0, 800, 600, 0, 0, 800, 600, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        fbo::bindFramebuffer(GL_FRAMEBUFFER, s.screen.framebuffer);
        glFinish();
    }
}
BENCHMARK(BM_BlitOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ScreenReadback(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready) return state.SkipWithError("no GL context");
    std::vector<uint8_t> rgb;
    for (auto _ : state) readScreen(s.screen, rgb);
}
BENCHMARK(BM_ScreenReadback)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same read as a capture makes it where the GL has pixel buffer objects: started into one
// buffer, and the frame started one read before taken from the other.
void BM_ScreenReadbackOverlapped(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready) return state.SkipWithError("no GL context");
    draw::PendingRead reads[2];
    if (!draw::createPendingRead(reads[0], 800, 600, draw::PixelFormat::Rgb) ||
        !draw::createPendingRead(reads[1], 800, 600, draw::PixelFormat::Rgb))
        return state.SkipWithError("no pixel buffer objects");
    std::vector<uint8_t> rgb(800 * 600 * 3);
    long started = 0;
    startScreenRead(s.screen, reads[started++ % 2]);
    for (auto _ : state) {
        startScreenRead(s.screen, reads[started++ % 2]);
        draw::finishRead(reads[started % 2], rgb.data());
    }
    draw::finishRead(reads[(started + 1) % 2], rgb.data());
    draw::deletePendingRead(reads[0]);
    draw::deletePendingRead(reads[1]);
}
BENCHMARK(BM_ScreenReadbackOverlapped)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PngFrame(benchmark::State& state) {
    std::vector<uint8_t> rgb(800 * 600 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i / 3 % 800) * 255 / 800);
    // A folder of this run's own: two benchmark runs at once never write one file.
    std::string folder = (std::filesystem::temp_directory_path() / "halvex-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return state.SkipWithError("cannot make a temporary folder");
    const std::string path = folder + "/frame.png";
    std::string error;
    for (auto _ : state) PngFolderSink::writePng(path, rgb.data(), 800, 600, error);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PngFrame)->Unit(benchmark::kMillisecond);

// The outline font built at start-up: the glyphs read and flattened, both faces tessellated
// and the 256 display lists compiled, with curves flattened to 1/arg em (500: the earlier
// 0.002 em; the show's own is kFontFlatness). Needs the show's data folder (its font):
// HALVEX_DATA_DIR, else the data folder beside the build's bench folder.
void BM_CreateOutlineFont(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready) return state.SkipWithError("no GL context");
    const char* env = std::getenv("HALVEX_DATA_DIR");
    const std::filesystem::path data =
        env ? std::filesystem::path(env)
            : std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "data";
    if (!std::filesystem::exists(data / kFontFile)) return state.SkipWithError("no show data (set HALVEX_DATA_DIR)");
    std::filesystem::current_path(data);
    const double flatness = 1.0 / static_cast<double>(state.range(0));
    const GLuint base = glGenLists(kFontListCount);
    for (auto _ : state) {
        compileGlyphLists(base, flatness);
        glFinish();
    }
    glDeleteLists(base, kFontListCount);
    std::vector<platform::GlyphOutline> glyphs;
    std::string error;
    platform::loadGlyphOutlines(kFontFile, 0, kFontGlyphCount, flatness, glyphs, error);
    double points = 0;
    for (const auto& glyph : glyphs)
        for (const auto& contour : glyph.contours) points += static_cast<double>(contour.size());
    state.counters["outline_points"] = points;
}
BENCHMARK(BM_CreateOutlineFont)->Arg(500)->Arg(static_cast<int64_t>(1 / kFontFlatness + 0.5))
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Spectrum(benchmark::State& state) {
    std::vector<int16_t> track(44100 * 2 * 2);
    for (size_t i = 0; i < track.size(); ++i) track[i] = static_cast<int16_t>(10000 * std::sin(i * 0.01));
    float out[audio::kSpectrumSize];
    uint64_t position = 2048;
    for (auto _ : state) {
        audio::computeSpectrum(track.data(), track.size() / 2, 2, position, out);
        position = 2048 + (position + 735) % 40000;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Spectrum)->Unit(benchmark::kMicrosecond);

}  // namespace
