// The Debian package scripts/package makes from this build: dpkg-deb shows its fields and
// files, lintian finds no error in it, and dpkg installs it into a throw-away root (never into
// the machine the tests run on) with every file where the install rules put it under /usr.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/install_layout.h"
#include "support/program_run.h"
#include "support/show_data.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The installed files of the package: the install rules' under /usr, with the manual page
// compressed and Debian's changelog beside the copyright.
std::vector<std::string> packagedFiles() {
    std::vector<std::string> files;
    for (std::string file : expectedInstalledFiles()) {
        if (file == "share/man/man6/halvex3.6") file += ".gz";
        files.push_back("usr/" + file);
    }
    files.push_back("usr/share/doc/halvex3/changelog.Debian.gz");
    return files;
}

class DebianPackageE2E : public testing::Test {
protected:
    void SetUp() override {
        if (!showDataBuilt()) GTEST_SKIP() << "the package holds the generated data: build with HALVEX_ASSETS=ON";
        for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "lintian"})
            if (onPath(tool) == tool) GTEST_SKIP() << tool << " is missing (scripts/install-deps installs it)";
        ProgramSetup setup;
        setup.arguments = {"--build-dir", HALVEX_TEST_BINARY_DIR, "--no-build", "--output", scratch_.file("out")};
        const ProgramRun run = runProgram(std::string(HALVEX_SOURCE_DIR) + "/scripts/package", setup);
        ASSERT_EQ(run.status, 0) << run.err;
        package_ = run.out.substr(0, run.out.find('\n'));
        ASSERT_TRUE(fs::is_regular_file(package_)) << run.out;
    }

    ProgramRun tool(const std::string& name, std::vector<std::string> arguments) {
        ProgramSetup setup;
        setup.arguments = std::move(arguments);
        // dpkg looks for ldconfig and friends on PATH, which may lack the sbin folders.
        setup.environment = {"PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL=C.UTF-8"};
        return runProgram(onPath(name), setup);
    }

    TempDir scratch_;
    std::string package_;
};

TEST_F(DebianPackageE2E, InfoAndContentsShowTheFieldsAndFiles) {
    const std::string architecture = tool("dpkg", {"--print-architecture"}).out;
    ASSERT_FALSE(architecture.empty());
    const std::string arch = architecture.substr(0, architecture.size() - 1);
    EXPECT_EQ(fs::path(package_).filename().string(), std::string("halvex3_") + HALVEX_VERSION + "-1_" + arch + ".deb");
    const ProgramRun info = tool("dpkg-deb", {"--info", package_});
    ASSERT_EQ(info.status, 0) << info.err;
    const std::vector<std::string> fields = {"Package: halvex3",
                                             std::string("Version: ") + HALVEX_VERSION + "-1",
                                             "Architecture: " + arch,
                                             "Section: graphics",
                                             "Priority: optional",
                                             "Maintainer: ",
                                             "Installed-Size: ",
                                             "Description: "};
    for (const std::string& field : fields)
        EXPECT_NE(info.out.find("\n " + field), std::string::npos) << field << " in\n" << info.out;
    // Worked out by dpkg-shlibdeps from what the program links against.
    const size_t depends = info.out.find("\n Depends: ");
    ASSERT_NE(depends, std::string::npos) << info.out;
    const std::string line = info.out.substr(depends, info.out.find('\n', depends + 1) - depends);
    // (Debian 13 names some with a t64 suffix: only the start is compared.)
    for (const char* library :
         {" libc6", " libsdl2-2.0-0", " libvorbisfile3", " libfreetype6", " libpng16-16", " libopengl0", " libglu1-mesa"})
        EXPECT_NE(line.find(library), std::string::npos) << library << " in" << line;
    // And the GL libraries SDL opens at run time, which dpkg-shlibdeps cannot see: without them
    // a clean system installs the package and then cannot make a window or a context.
    for (const char* library : {" libegl1", " libgl1", " libgles2"})
        EXPECT_NE((line + ",").find(std::string(library) + ","), std::string::npos) << library << " in" << line;

    const ProgramRun contents = tool("dpkg-deb", {"--contents", package_});
    ASSERT_EQ(contents.status, 0) << contents.err;
    for (const std::string& file : packagedFiles())
        EXPECT_NE(contents.out.find(" ./" + file + "\n"), std::string::npos) << file << " in\n" << contents.out;
    std::istringstream lines(contents.out);
    std::string entry;
    while (std::getline(lines, entry)) EXPECT_NE(entry.find(" root/root "), std::string::npos) << entry;
}

TEST_F(DebianPackageE2E, LintianFindsNoError) {
    const ProgramRun run = tool("lintian", {"--tag-display-limit", "0", package_});
    // The report goes into the test's output, warnings included.
    std::cout << run.out << run.err;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.err;
}

TEST_F(DebianPackageE2E, DpkgInstallsItIntoAThrowAwayRootWhereTheInstallRulesSay) {
    const fs::path root = scratch_.path() / "root";
    const fs::path admin = root / "var" / "lib" / "dpkg";
    for (const char* folder : {"info", "updates", "triggers"}) fs::create_directories(admin / folder);
    for (const char* file : {"status", "available"}) std::ofstream(admin / file).close();
    // The root has none of the libraries, so their absence is allowed; the log stays in the root.
    const ProgramRun install = tool("dpkg", {"--root=" + root.string(), "--log=" + (root / "dpkg.log").string(),
                                             "--force-depends", "--force-not-root", "-i", package_});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    for (const std::string& file : packagedFiles()) EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
    const ProgramRun status =
        tool("dpkg-query", {"--admindir=" + admin.string(), "-W", "-f=${Status} ${Version}", "halvex3"});
    EXPECT_EQ(status.out, std::string("install ok installed ") + HALVEX_VERSION + "-1");
}

}  // namespace
