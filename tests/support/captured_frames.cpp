/*
 * Runs the built program over a list of moments, with an emptied folder as its target, and returns
 * the PNG paths found there for readPicture to decode one at a time. Failures are recorded with
 * EXPECT, so the calling test goes on with whatever files or pixels it got.
 */
#include "support/captured_frames.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/program_run.h"

namespace fs = std::filesystem;

std::vector<fs::path> pngsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    // The directory iterator yields entries in no defined order.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> captureMoments(const fs::path& data, const fs::path& folder, const std::string& fps,
                                     const std::string& times, const std::vector<std::string>& extra) {
    std::error_code ec;
    // Pictures left by an earlier run would be listed among the new ones. The error code keeps a
    // failed removal from throwing.
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    ProgramSetup setup;
    setup.arguments = {"--no-dialogs", "--data", data.string(), "--capture", folder.string() + "/",
                       "--fps",        fps,      "--at",        times};
    setup.arguments.insert(setup.arguments.end(), extra.begin(), extra.end());
    const ProgramRun r = runHalvex(setup);
    EXPECT_EQ(r.status, 0) << r.err;
    return pngsIn(folder);
}

RgbImage readPicture(const fs::path& path) {
    RgbImage image;
    std::string error;
    EXPECT_TRUE(readPngImage(path.string(), image, error)) << error;
    return image;
}
