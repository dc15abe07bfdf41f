/*
 * Pins down how command-line arguments become a CommandLine: an action, the options for a run, or
 * an error text. The tests call parse(), which adds the program name and runs parseCommandLine,
 * then look at the action before trusting the options. They cover defaults, both ways of giving a
 * value, options that need a capture or a certain kind of output, and the limits of each range.
 * Refused input has to give the Error action, and where a message is checked, it must name the
 * option or the values allowed.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Takes the vector by value because the program name is inserted at its front; the strings are
// literals and outlive the call.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "halvex3");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, NoOptionIsTheShow) {
    const CommandLine c = parse({});
    EXPECT_EQ(c.action, CommandAction::Run);
    EXPECT_FALSE(c.options.windowed);
    EXPECT_FALSE(c.options.capture);
    EXPECT_FALSE(c.options.noSound);
    EXPECT_TRUE(c.options.dataDir.empty());
}

TEST(CommandLine, EveryOption) {
    // Values may follow as the next argument or after an equals sign, as the last option shows.
    const CommandLine c = parse({"--windowed", "--data", "d", "--no-sound", "--no-dialogs", "--capture", "out/",
                                 "--fps", "60000/1001", "--from", "12.5", "--to=20"});
    ASSERT_EQ(c.action, CommandAction::Run) << c.error;
    EXPECT_TRUE(c.options.windowed);
    EXPECT_EQ(c.options.dataDir, "d");
    EXPECT_TRUE(c.options.noSound);
    EXPECT_TRUE(c.options.noDialogs);
    EXPECT_TRUE(c.options.capture);
    EXPECT_EQ(c.options.captureOptions.output, "out/");
    // The rate is kept as a fraction, so 60000/1001 (about 59.94) is not rounded.
    EXPECT_EQ(c.options.captureOptions.fpsNumerator, 60000);
    EXPECT_EQ(c.options.captureOptions.fpsDenominator, 1001);
    EXPECT_EQ(c.options.captureOptions.from, 12.5);
    EXPECT_EQ(c.options.captureOptions.to, 20.0);

    const CommandLine d = parse({"--capture=frames"});
    ASSERT_EQ(d.action, CommandAction::Run);
    EXPECT_EQ(d.options.captureOptions.fpsNumerator, 60);
    EXPECT_EQ(d.options.captureOptions.fpsDenominator, 1);
    EXPECT_EQ(d.options.captureOptions.from, 0.0);
    // Without --to the end is infinity, so any finite --from comes before it.
    EXPECT_TRUE(std::isinf(d.options.captureOptions.to));
}

TEST(CommandLine, CaptureOutputsAndTheirOptions) {
    // The upper-case ending still counts as a video; --crf would be refused for a folder of
    // frames.
    const CommandLine video = parse({"--capture", "Show.MP4", "--crf", "23", "--frame-times", "t.csv"});
    ASSERT_EQ(video.action, CommandAction::Run) << video.error;
    EXPECT_EQ(video.options.captureOptions.crf, 23);
    EXPECT_EQ(video.options.captureOptions.frameTimesFile, "t.csv");
    EXPECT_FALSE(video.options.captureOptions.overwrite);
    EXPECT_TRUE(parse({"--capture", "x.mp4", "--overwrite"}).options.captureOptions.overwrite);
    EXPECT_EQ(parse({"--capture", "x.mkv"}).options.captureOptions.crf, 18);
    const CommandLine at = parse({"--capture", "f/", "--at", "30,4.5,0"});
    ASSERT_EQ(at.action, CommandAction::Run) << at.error;
    // The times are given as 30, 4.5, 0 and come back in ascending order. The extra parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(at.options.captureOptions.keepTimes, (std::vector<double>{0.0, 4.5, 30.0}));

    // The ending decides the kind, whatever its case. A trailing slash makes a folder even of
    // "mp4/", and a name without an ending is a folder too.
    const std::vector<std::pair<const char*, CaptureKind>> kinds = {
        {"show.mp4", CaptureKind::Mp4}, {"a b.MKV", CaptureKind::Mkv}, {"frames/", CaptureKind::Frames},
        {"frames", CaptureKind::Frames}, {"/dev/null", CaptureKind::Discard}, {"mp4/", CaptureKind::Frames},
    };
    for (const auto& [name, kind] : kinds) EXPECT_EQ(captureKind(name), kind) << name;
}

TEST(CommandLine, HelpAndVersionWin) {
    // Help takes over although a valid run option came first.
    EXPECT_EQ(parse({"--windowed", "--help"}).action, CommandAction::Help);
    EXPECT_EQ(parse({"-h"}).action, CommandAction::Help);
    EXPECT_EQ(parse({"--version"}).action, CommandAction::Version);
}

TEST(CommandLine, BadOptionsAreNamed) {
    // Each row is a whole command line that must fail by itself. Some have a missing, malformed or
    // out-of-range value, such as 30/0 or a --to that lies before --from. Others are well formed
    // but lack what they depend on: --fps, --at or --no-seek without --capture, or --crf with a
    // folder. --start is the reverse and is refused together with --capture.
    const std::vector<std::vector<const char*>> bad = {
        {"--fullscreen"},  {"--data"},        {"--capture"},    {"--capture", "x/", "--fps", "0"},
        {"--capture", "x/", "--fps", "abc"}, {"--capture", "x/", "--fps", "30/0"},
        {"--capture", "x/", "--from", "-1"}, {"--capture", "x/", "--to", "nan"},
        {"--capture", "x/", "--from", "5", "--to", "4"}, {"--fps", "30"},   {"--capture", "show.avi"},
        {"--capture", "x/", "--crf", "20"}, {"--capture", "x.mp4", "--crf", "52"}, {"--crf", "20"},
        {"--frame-times", "t.csv"}, {"--capture", "f/", "--at", "1,,2"}, {"--capture", "f/", "--at", "-1"},
        {"--at", "3"}, {"--overwrite"}, {"--capture", "x.mp4", "--overwrite=yes"},
        {"--windowed=yes"}, {"stray"},
        {"--no-seek"}, {"--warm-up", "4"}, {"--capture", "f/", "--warm-up", "-1"},
        {"--capture", "f/", "--warm-up", "10001"}, {"--start", "-3"}, {"--start", "abc"},
        {"--start", "191.15"}, {"--capture", "f/", "--start", "10"},
    };
    for (const auto& args : bad) {
        const CommandLine c = parse(args);
        // The failure message shows the first argument only, so rows beginning with --capture look
        // alike in it.
        EXPECT_EQ(c.action, CommandAction::Error) << args[0];
        EXPECT_FALSE(c.error.empty());
    }
    EXPECT_NE(parse({"--fullscreen"}).error.find("--fullscreen"), std::string::npos);
}

TEST(CommandLine, SeekAndStart) {
    // --no-seek and --warm-up are accepted together here, though each is refused without a
    // capture.
    const CommandLine c = parse({"--capture", "f/", "--at", "30", "--no-seek", "--warm-up", "6"});
    ASSERT_EQ(c.action, CommandAction::Run) << c.error;
    EXPECT_FALSE(c.options.captureOptions.seek);
    EXPECT_EQ(c.options.captureOptions.seekWarmUp, 6);
    const CommandLine d = parse({"--capture", "f/"});
    EXPECT_TRUE(d.options.captureOptions.seek);
    // A negative count can serve as the mark for "not given" because --warm-up -1 is refused on
    // the command line.
    EXPECT_LT(d.options.captureOptions.seekWarmUp, 0);  // the program's own choice
    const CommandLine live = parse({"--windowed", "--start", "95.5"});
    ASSERT_EQ(live.action, CommandAction::Run) << live.error;
    EXPECT_EQ(live.options.startTime, 95.5);
    EXPECT_EQ(parse({}).options.startTime, 0.0);
    EXPECT_NE(parse({"--start", "200"}).error.find("past the end of the show"), std::string::npos);
}

TEST(CommandLine, FrameSizeSupersampleAndRenderScale) {
    const CommandLine c = parse({"--capture", "f/", "--size", "1920x1080", "--supersample=3"});
    ASSERT_EQ(c.action, CommandAction::Run) << c.error;
    EXPECT_EQ(c.options.captureOptions.frameWidth, 1920);
    EXPECT_EQ(c.options.captureOptions.frameHeight, 1080);
    EXPECT_EQ(c.options.captureOptions.supersample, 3);
    const CommandLine d = parse({"--capture", "f/"});
    EXPECT_EQ(d.options.captureOptions.frameWidth, 800);
    EXPECT_EQ(d.options.captureOptions.frameHeight, 600);
    EXPECT_EQ(d.options.captureOptions.supersample, 1);
    // Zero stands for "not given"; it lies below the smallest scale that can be asked for, 0.4.
    EXPECT_EQ(d.options.renderScale, 0.0);
    // The smallest and largest frames, and an odd size for a folder of pictures.
    EXPECT_EQ(parse({"--capture", "f/", "--size", "320x240"}).action, CommandAction::Run);
    // Both limits belong to the allowed range; one pixel more in either direction is refused in
    // the next test.
    EXPECT_EQ(parse({"--capture", "f/", "--size", "7680x4320"}).action, CommandAction::Run);
    EXPECT_EQ(parse({"--capture", "f/", "--size", "1001x777"}).action, CommandAction::Run);
    EXPECT_EQ(parse({"--capture", "v.mp4", "--size", "3840x2160"}).action, CommandAction::Run);

    // The word "native" is stored as a special value in the same field that otherwise holds a
    // number.
    EXPECT_EQ(parse({"--windowed", "--render-scale", "native"}).options.renderScale, kNativeRenderScale);
    EXPECT_EQ(parse({"--render-scale=1.8"}).options.renderScale, 1.8);
}

TEST(CommandLine, BadSizesAreRefusedNamingWhatIsAllowed) {
    struct Case {
        std::vector<const char*> args;
        const char* named;  // a part of the message
    };
    // Two kinds of bad size have to give different messages. Text that is not two plain whole
    // numbers joined by one x, such as 1e9x2, is told the form. Well-formed numbers outside the
    // limits, from 0x0 up to 99999999x99999999, are told the range. Odd sizes fail for mp4 and mkv
    // only; a folder accepts 1001x777.
    const std::vector<Case> cases = {
        {{"--capture", "f/", "--size", "1920x"}, "WIDTHxHEIGHT"},
        {{"--capture", "f/", "--size", "x1080"}, "WIDTHxHEIGHT"},
        {{"--capture", "f/", "--size", "-5x5"}, "WIDTHxHEIGHT"},
        {{"--capture", "f/", "--size", "1e9x2"}, "WIDTHxHEIGHT"},
        {{"--capture", "f/", "--size", "1920x1080x2"}, "WIDTHxHEIGHT"},
        {{"--capture", "f/", "--size", "1920*1080"}, "WIDTHxHEIGHT"},
        {{"--capture", "f/", "--size", "0x0"}, "320x240 to 7680x4320"},
        {{"--capture", "f/", "--size", "319x240"}, "320x240 to 7680x4320"},
        {{"--capture", "f/", "--size", "320x239"}, "320x240 to 7680x4320"},
        {{"--capture", "f/", "--size", "7681x4320"}, "320x240 to 7680x4320"},
        {{"--capture", "f/", "--size", "7680x4321"}, "320x240 to 7680x4320"},
        {{"--capture", "f/", "--size", "99999999x99999999"}, "320x240 to 7680x4320"},
        {{"--capture", "f/", "--supersample", "0"}, "1 to 4"},
        {{"--capture", "f/", "--supersample", "5"}, "1 to 4"},
        {{"--capture", "f/", "--supersample", "2.5"}, "1 to 4"},
        {{"--capture", "v.mp4", "--size", "1919x1080"}, "even width and height"},
        {{"--capture", "v.mkv", "--size", "1920x1081"}, "even width and height"},
        {{"--size", "1920x1080"}, "go with --capture"},
        {{"--supersample", "2"}, "go with --capture"},
        {{"--capture", "f/", "--render-scale", "2"}, "--size"},
        {{"--render-scale", "0.3"}, "0.4 to 16"},
        {{"--render-scale", "17"}, "0.4 to 16"},
        {{"--render-scale", "big"}, "0.4 to 16"},
        {{"--render-scale"}, "0.4 to 16"},
    };
    for (const Case& c : cases) {
        const CommandLine r = parse(c.args);
        std::string shown;
        // Joins the arguments so that a failure shows the whole command line, as many cases share
        // their first words.
        for (const char* a : c.args) shown += std::string(a) + " ";
        EXPECT_EQ(r.action, CommandAction::Error) << shown;
        EXPECT_NE(r.error.find(c.named), std::string::npos) << shown << "-> " << r.error;
    }
}

}  // namespace

namespace {

// No option and "fixed" give the same profile. Unlike the endings of capture files, these names
// are case-sensitive, so "Core" is refused.
TEST(CommandLine, GlChoosesHowThePictureIsDrawn) {
    EXPECT_EQ(parse({}).options.glProfile, platform::GlProfile::Compatibility);
    EXPECT_EQ(parse({"--gl", "fixed"}).options.glProfile, platform::GlProfile::Compatibility);
    EXPECT_EQ(parse({"--gl", "core"}).options.glProfile, platform::GlProfile::Core);
    EXPECT_EQ(parse({"--gl=es", "--capture", "f/"}).options.glProfile, platform::GlProfile::Es);
    // Only the first element spells out its type; that fixes the element type of the list, and the
    // bare braces after it are converted to it.
    for (const std::vector<const char*>& bad : {std::vector<const char*>{"--gl"}, {"--gl", "gles"}, {"--gl", "Core"}}) {
        const CommandLine c = parse(bad);
        EXPECT_EQ(c.action, CommandAction::Error);
        // A missing value and an unknown one must both list the three choices.
        EXPECT_NE(c.error.find("fixed, core or es"), std::string::npos) << c.error;
    }
}

}  // namespace
