/*
 * Lists the paths an install should produce and runs CMake's install step into a staging folder,
 * so that a test can hold one against the other.
 */
#include "support/install_layout.h"

#include "support/program_run.h"

// The list runs from single files to textures to icons and is not sorted, so it has to be brought
// into a common order before it is compared with a folder listing.
std::vector<std::string> expectedInstalledFiles() {
    std::vector<std::string> files = {
        "bin/halvex3",
        "share/halvex3/music/[Vantrel] Orrinade.ogg",
        "share/halvex3/fonts/DejaVuSans-Bold.ttf",
        "share/halvex3/fonts/DejaVu-licence.txt",
        "share/applications/halvex3.desktop",
        "share/man/man6/halvex3.6",
        "share/doc/halvex3/copyright",
    };
    for (const char* picture : {"512c", "bemly", "blob41b", "envmap5ac", "kirrow", "leaf", "leafa", "lorb", "round1",
                                "superfilm3", "text", "vantrel"})
        files.push_back(std::string("share/halvex3/textures/") + picture + ".jpg");
    for (int size : kIconSizes)
        files.push_back("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/halvex3.png");
    return files;
}

std::string stageInstall(const std::filesystem::path& stage, const std::string& prefix) {
    ProgramSetup setup;
    setup.arguments = {"--install", HALVEX_TEST_BINARY_DIR, "--prefix", prefix};
    // CMake puts DESTDIR in front of the prefix: with stage /tmp/s and prefix /usr, the program
    // lands in /tmp/s/usr/bin.
    setup.environment = {"DESTDIR=" + stage.string()};
    const ProgramRun run = runProgram(HALVEX_CMAKE_COMMAND, setup);
    return run.status == 0 ? "" : "cmake --install ended with " + std::to_string(run.status) + ": " + run.err;
}
