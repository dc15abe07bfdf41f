// The manual page and --help describe the same options, and man renders the page cleanly.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "shell/command_line.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

// The page as the build made it (with its version filled in).
fs::path manualPage() { return fs::path(HALVEX_TEST_BINARY_DIR) / "packaging" / "halvex3.6"; }

// Options --help lists: the names in the option column of its indented lines.
std::set<std::string> helpOptions() {
    std::set<std::string> names;
    std::istringstream lines(usageText());
    std::string line;
    const std::regex name("(^|\\s)(--?[a-z][a-z-]*)");
    while (std::getline(lines, line)) {
        if (line.rfind("  -", 0) != 0) continue;
        const std::string column = line.substr(0, 22);
        for (std::sregex_iterator m(column.begin(), column.end(), name), end; m != end; ++m) names.insert((*m)[2]);
    }
    return names;
}

// Options the manual page describes: the names on the tag line of each .TP/.TQ item of its
// OPTIONS section, with roff's \- read as a dash.
std::set<std::string> manualOptions() {
    std::set<std::string> names;
    std::ifstream page(manualPage());
    std::string line;
    bool inOptions = false, tagLine = false;
    const std::regex name("(\\\\-(\\\\-)?[a-z][a-z\\\\-]*)");
    while (std::getline(page, line)) {
        if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
        if (!inOptions) continue;
        if (line == ".TP" || line == ".TQ") {
            tagLine = true;
            continue;
        }
        if (tagLine)
            for (std::sregex_iterator m(line.begin(), line.end(), name), end; m != end; ++m)
                names.insert(std::regex_replace(m->str(), std::regex("\\\\-"), "-"));
        tagLine = false;
    }
    return names;
}

TEST(ManualPage, NamesTheSameOptionsAsHelp) {
    ASSERT_TRUE(fs::exists(manualPage())) << manualPage();
    const std::set<std::string> help = helpOptions();
    const std::set<std::string> manual = manualOptions();
    // Every option the command line accepts, written down here from its parser.
    for (const char* option : {"--windowed", "--data", "--no-sound", "--no-dialogs", "--capture", "--fps", "--from",
                               "--to", "--at", "--crf", "--frame-times", "--overwrite", "--size", "--supersample",
                               "--render-scale", "--gl", "--help", "-h", "--version"}) {
        EXPECT_EQ(help.count(option), 1u) << option << " is missing from --help";
        EXPECT_EQ(manual.count(option), 1u) << option << " is missing from the manual page";
    }
    EXPECT_EQ(help, manual);
}

TEST(ManualPage, ManRendersItWithoutWarnings) {
    const std::string man = onPath("man");
    if (man == "man") GTEST_SKIP() << "man is missing (man-db)";
    ProgramSetup setup;
    setup.arguments = {"--warnings", "-l", manualPage().string()};
    setup.environment = {"MANWIDTH=80", "LC_ALL=C.UTF-8", "MANPAGER=cat", "PAGER=cat"};
    const ProgramRun run = runProgram(man, setup);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* section : {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES"})
        EXPECT_NE(run.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    EXPECT_NE(run.out.find(std::string("halvex3 ") + HALVEX_VERSION), std::string::npos);
}

}  // namespace
