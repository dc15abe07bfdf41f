#include "shell/frame_loop.h"

#include "audio/music.h"
#include "platform/frame_driver.h"
#include "platform/window.h"
#include "render/draw/draw.h"
#include "render/pbuffer.h"
#include "render/render_context.h"
#include "shell/display.h"
#include "shell/fade.h"
#include "shell/seek.h"
#include "shell/study_keys.h"
#include "shell/title_stats.h"
#include "shell/window_proc.h"
#include "shell/window_state.h"
#include "show/effect.h"
#include "show/main_demo.h"
#include "timing/demo_clock.h"

FrameInput& frameInput() {
    static FrameInput input;
    return input;
}

FadeState& fadeState() {
    static FadeState state;
    return state;
}

void cursorOffsets(bool fullscreen, double x, double y, double& mouseX, double& mouseY) {
    if (fullscreen) {
        mouseX = (x - 320.0) * 0.028125;
        mouseY = (y - 240.0) * 0.0375;
    } else {
        mouseX = (x - 400.0) * 0.0175;
        mouseY = (y - 300.0) * 0.023333333333333334;
    }
}

FrameOutcome updateFrame() {
    WindowState& ws = windowState();
    FrameInput& input = frameInput();
    DemoClock& clock = demoClock();

    // Offline the cursor rests at the centre of the picture, and the offsets follow the
    // display the show asked for.
    double cursorX = kScreenWidth / 2.0, cursorY = kScreenHeight / 2.0;
    bool fullscreenRow = ws.fullscreenAsked;
    if (!runMode().capture) {
        platform::cursorOnPicture(ws.window, kScreenWidth, kScreenHeight, cursorX, cursorY);
        fullscreenRow = ws.fullscreen;
    }

    stepDemoClock();
    checkMusicTrack();
    sayWhereShortMusicEndsTheShow(fadeState());
    cursorOffsets(fullscreenRow, cursorX, cursorY, input.mouseX, input.mouseY);
    draw::loadIdentity();

    RenderContext& ctx = renderContext();
    ctx.displayMode = 2;
    gDisplayMode = 2;
    ctx.textureSlotBase = 0;

    captureSpectrum(input);

    // The effect may scale its step in place; the clock keeps its own.
    double step = clock.dt;
    const double mouseX = input.mouseX;
    input.mouseX = 0.0;
    if (effectTable[0]) effectTable[0]->render(step, pbuffer(), ctx, input);
    input.mouseX = mouseX;

    showTitleStats(input.publishedTime);

    if (showTimeIsUp(clock.time)) return FrameOutcome::ShowOver;

    FadeState& fade = fadeState();
    if (fade.fadeStarted) {
        const FadeLevel level = fadeLevel(clock.time, fade.fadeStart);
        setMusicVolume(level.volume);
        darkenFrame(level.f);
        if (level.finished) return FrameOutcome::ShowOver;
    }
    return FrameOutcome::Continue;
}

FrameOutcome skipFrame() {
    DemoClock& clock = demoClock();
    stepDemoClock();
    checkMusicTrack();
    sayWhereShortMusicEndsTheShow(fadeState());
    RenderContext& ctx = renderContext();
    ctx.displayMode = 2;
    gDisplayMode = 2;
    ctx.textureSlotBase = 0;
    double step = clock.dt;
    if (auto* demo = dynamic_cast<MainDemo*>(effectTable[0])) demo->advanceWithoutDrawing(step, ctx, frameInput());
    return showTimeIsUp(clock.time) ? FrameOutcome::ShowOver : FrameOutcome::Continue;
}

void checkEscape() {
    WindowState& ws = windowState();
    const bool escape = ws.keys[platform::kKeyEscape] || ws.escapeWentDown;
    ws.escapeWentDown = false;
    FadeState& fade = fadeState();
    if (escape && !fade.fadeStarted) {
        fade.fadeStarted = true;
        fade.fadeStart = demoClock().time;
    }
}

void endShow() {
    closeMusic();
    closeDisplay();
}

int runFrameLoop(double startTime) {
    // How the loop ended: the show over (ended by itself or faded out) or the window closed.
    static bool showOver;
    showOver = false;
    static StudyPlay study;
    study = beginStudyPlay();
    startShowAt(startTime);
    auto step = [] {
        platform::WindowEvent event;
        if (platform::pollWindowEvent(event)) {
            return windowProc(event) == WindowProcResult::Quit ? platform::FrameStep::Stop
                                                               : platform::FrameStep::Continue;
        }
        WindowState& ws = windowState();
        // Once Escape's fade-out runs, the show is ending: no more jumps or pauses.
        if (!fadeState().fadeStarted)
            for (const int key : ws.keysWentDown) studyKey(study, key, ws.keys[platform::kKeyShift]);
        ws.keysWentDown.clear();
        // Escape while paused plays on into its fade-out.
        if (study.paused && ws.escapeWentDown) studyKey(study, platform::kKeySpace, false);
        if (study.paused) {
            presentFrame();
            platform::waitForWindowEvent(10);
            return platform::FrameStep::Continue;
        }
        if (windowState().active) {
            if (updateFrame() == FrameOutcome::ShowOver) {
                showOver = true;
                return platform::FrameStep::Stop;
            }
        } else {
            // Minimised: no frame is computed; wait for the restore instead of spinning.
            platform::waitForWindowEvent(10);
        }
        checkEscape();
        presentFrame();
        followWindowSize();
        return platform::FrameStep::Continue;
    };
    return platform::runFrames(step, [] {
        if (showOver) {
            endShow();
        } else {
            // Closed by the user: no fade, the music stops with the process.
            closeDisplay();
        }
        return 0;
    });
}
