// The show's initialisation on a real GL context and the show's pictures (or stand-ins of the
// same names), on the virtual counter: time passes while each picture loads, and neither the
// music nor the show time may have counted any of it when loading ends.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "audio/music.h"
#include "platform/counter.h"
#include "render/pbuffer.h"
#include "render/render_context.h"
#include "shell/show_init.h"
#include "shell/window_state.h"
#include "show/effect.h"
#include "show/main_demo.h"
#include "support/gl_fixture.h"
#include "support/show_data.h"
#include "support/temp_dir.h"
#include "timing/demo_clock.h"
#include "timing/timer.h"

namespace {

// What the display looked like to each call of the loading hook.
struct LoadingStep {
    int musicFrequency;  // 0 while no track is loaded
    bool demoCreated;
};
std::vector<LoadingStep> gSteps;

// Each picture takes a tick of the counter to load.
void recordingHook(double) {
    gSteps.push_back({musicFrequency(), effectTable[0] != nullptr});
    platform::advanceVirtualCounter(1);
}

class ShowInitGL : public GlTest {};

TEST_F(ShowInitGL, PicturesLoadFirstThenTheMusicStartsThenTheClockStartsAtZero) {
    TempDir scratch;
    const std::filesystem::path data = showDataFolder(scratch.path() / "data", true);
    const std::filesystem::path startDir = std::filesystem::current_path();
    std::filesystem::current_path(data);
    platform::useVirtualCounter(60);
    runMode().capture = true;  // the music follows the virtual counter
    // Another test of this process may have left its demo object in the table.
    Effect* const previous = effectTable[0];
    effectTable[0] = nullptr;
    ASSERT_EQ(musicFrequency(), 0);
    // A clock left anywhere must be brought back to 0.
    demoClock().time = 42.0;
    demoClock().lastRead = 7.0;
    resetTimer();
    gSteps.clear();

    initShow(recordingHook);

    // One hook call per picture: the film grain, then the demo's nine, all before any music.
    ASSERT_EQ(gSteps.size(), 10u);
    EXPECT_FALSE(gSteps.front().demoCreated);  // the film grain comes before the demo object
    for (size_t i = 0; i < gSteps.size(); ++i) {
        EXPECT_EQ(gSteps[i].musicFrequency, 0) << "music already loaded at picture " << i;
        if (i > 0) {
            EXPECT_TRUE(gSteps[i].demoCreated) << i;
        }
    }
    // Ten ticks went by while loading; the track and the timer both started after them.
    EXPECT_EQ(musicFrequency(), kMixRate);
    EXPECT_EQ(musicPosition(), 0u);
    EXPECT_EQ(readTimer(), 0.0);
    EXPECT_EQ(demoClock().time, 0.0);
    EXPECT_EQ(demoClock().lastRead, 0.0);
    EXPECT_EQ(renderContext().loadingHook, &recordingHook);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    closeMusic();
    releasePbuffer(pbuffer());
    delete static_cast<MainDemo*>(effectTable[0]);
    effectTable[0] = previous;
    renderContext().loadingHook = nullptr;
    demoClock() = DemoClock{};
    runMode() = RunMode{};
    platform::useRealCounter();
    std::filesystem::current_path(startDir);
}

}  // namespace
