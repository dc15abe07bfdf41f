// Where the program finds the show's data without --data: beside itself, then in the
// share/halvex3 folder of the prefix it is installed under, then in the folder it was started
// in; built on real folders.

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

TEST(DataFolder, CandidatesAreBesideTheProgramThenTheSharedFolderOfItsPrefixThenTheWorkingFolder) {
    struct Case {
        fs::path program;
        fs::path working;
        std::vector<fs::path> expected;
    };
    const std::vector<Case> cases = {
        {"/usr/bin", "/home/a", {"/usr/bin/data", "/usr/share/halvex3", "/home/a"}},
        {"/opt/halvex3/bin/", "/tmp", {"/opt/halvex3/bin/data", "/opt/halvex3/share/halvex3", "/tmp"}},
        {"/home/a/build", "/home/a/build", {"/home/a/build/data", "/home/a/share/halvex3", "/home/a/build"}},
        {"/home/a/x/../bin", "/", {"/home/a/bin/data", "/home/a/share/halvex3", "/"}},
        {"/", "/srv", {"/data", "/share/halvex3", "/srv"}},
        {"", "/home/a", {"/home/a"}},
        {"/usr/bin", "", {"/usr/bin/data", "/usr/share/halvex3"}},
        {"", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataFolderCandidates(c.program, c.working), c.expected) << c.program << " " << c.working;
}

TEST(DataFolder, TheFirstFolderHoldingTheMusicIsChosen) {
    // Which of the three places hold the track, and which folder is expected.
    struct Case {
        bool beside;
        bool shared;
        bool working;
        const char* expected;  // "beside", "shared", "working" or "" (none)
    };
    const std::vector<Case> cases = {{true, false, false, "beside"},  {false, true, false, "shared"},
                                     {true, true, true, "beside"},    {false, true, true, "shared"},
                                     {false, false, true, "working"}, {false, false, false, ""}};
    for (const Case& c : cases) {
        TempDir root;
        const fs::path bin = root.path() / "bin";
        fs::create_directories(bin / "data" / "textures");  // a data folder without its music does not count
        fs::create_directories(root.path() / "share" / "halvex3");
        if (c.beside) putMusic(bin / "data");
        if (c.shared) putMusic(root.path() / "share" / "halvex3");
        const fs::path working = root.path() / "show";
        fs::create_directories(working);
        if (c.working) putMusic(working);
        const std::vector<fs::path> candidates = dataFolderCandidates(bin, working);
        const std::string expected = c.expected;
        const fs::path want = expected == "beside"    ? bin / "data"
                              : expected == "shared"  ? root.path() / "share" / "halvex3"
                              : expected == "working" ? working
                                                      : fs::path();
        EXPECT_EQ(firstDataFolder(candidates), want)
            << "beside " << c.beside << ", shared " << c.shared << ", working " << c.working;
    }
}

TEST(DataFolder, AFileNamedLikeTheMusicFolderIsNoData) {
    TempDir root;
    std::ofstream(root.path() / "music") << "not a folder";
    EXPECT_FALSE(holdsShowData(root.path()));
    EXPECT_FALSE(holdsShowData(root.path() / "absent"));
}

}  // namespace
