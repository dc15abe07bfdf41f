// Where the program finds the show's data without --data: beside itself, then in the
// share/halvex3 folder of the prefix it is installed under; built on real folders.

#include "shell/data_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void putMusic(const fs::path& folder) {
    fs::create_directories((folder / kShowMusicFile).parent_path());
    std::ofstream(folder / kShowMusicFile) << "ogg";
}

TEST(DataFolder, CandidatesAreBesideTheProgramThenTheSharedFolderOfItsPrefix) {
    struct Case {
        fs::path program;
        std::vector<fs::path> expected;
    };
    const std::vector<Case> cases = {
        {"/usr/bin", {"/usr/bin/data", "/usr/share/halvex3"}},
        {"/opt/halvex3/bin/", {"/opt/halvex3/bin/data", "/opt/halvex3/share/halvex3"}},
        {"/home/a/build", {"/home/a/build/data", "/home/a/share/halvex3"}},
        {"/home/a/x/../bin", {"/home/a/bin/data", "/home/a/share/halvex3"}},
        {"/", {"/data", "/share/halvex3"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(dataFolderCandidates(c.program), c.expected) << c.program;
}

TEST(DataFolder, TheFirstFolderHoldingTheMusicIsChosen) {
    // Which of the two places hold the track, and which folder is expected.
    struct Case {
        bool beside;
        bool shared;
        const char* expected;  // "beside", "shared" or "" (none)
    };
    const std::vector<Case> cases = {
        {true, false, "beside"}, {false, true, "shared"}, {true, true, "beside"}, {false, false, ""}};
    for (const Case& c : cases) {
        TempDir root;
        const fs::path bin = root.path() / "bin";
        fs::create_directories(bin / "data" / "textures");  // a data folder without its music does not count
        fs::create_directories(root.path() / "share" / "halvex3");
        if (c.beside) putMusic(bin / "data");
        if (c.shared) putMusic(root.path() / "share" / "halvex3");
        const std::vector<fs::path> candidates = dataFolderCandidates(bin);
        const std::string expected = c.expected;
        const fs::path want = expected == "beside"   ? bin / "data"
                              : expected == "shared" ? root.path() / "share" / "halvex3"
                                                     : fs::path();
        EXPECT_EQ(firstDataFolder(candidates), want) << "beside " << c.beside << ", shared " << c.shared;
    }
}

TEST(DataFolder, AFileNamedLikeTheMusicFolderIsNoData) {
    TempDir root;
    std::ofstream(root.path() / "music") << "not a folder";
    EXPECT_FALSE(holdsShowData(root.path()));
    EXPECT_FALSE(holdsShowData(root.path() / "absent"));
}

}  // namespace
