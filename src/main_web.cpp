// halvex3 in a web page: reads the arguments the page gives (its test mode, the data
// folder), enters the data folder the page loaded, and hands over to the web show.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/gl_profile.h"
#include "platform/message_box.h"
#include "shell/command_answer.h"
#include "shell/command_line.h"
#include "shell/web_show.h"
#include "shell/window_state.h"

int main(int argc, char** argv) {
    const CommandLine command = parseCommandLine(argc, argv);
    // The page's own arguments are the only command line here: no hint to look at --help.
    if (const std::optional<int> status = answerWithoutShow(command, stdout, stderr, nullptr)) return *status;
    const ShowOptions& options = command.options;
    // The page shows what went wrong from the program's error lines: a browser's alert box
    // would stop the page (and its tests) until someone clicks it.
    platform::setDialogsEnabled(false);
    runMode().noSound = options.noSound;
    // A page's only GL is WebGL 2, which is OpenGL ES 3.0: the shader drawing, whatever --gl says.
    platform::setGlProfile(platform::GlProfile::Es);
    // The page loads the show's data folder into the program's file system before it starts.
    const std::string folder = options.dataDir.empty() ? std::string("/data") : options.dataDir;
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    if (ec) {
        std::fprintf(stderr, "halvex3: cannot enter the data folder %s (%s)\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    return runWebShow(options);
}
