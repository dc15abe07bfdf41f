// jpeg2ppm as people outside the code use it: exit statuses, the error line, no partial
// output, and pictures equal to what the decoder delivers.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assets/jpeg_fixtures.h"
#include "support/temp_dir.h"

#if defined(HALVEX_JPEG2PPM)

namespace {

namespace fs = std::filesystem;

// Outcome of one tool run. A status of -1 means the shell did not exit normally, and it equals
// none of the statuses 0, 1 and 2 that the tests expect.
struct ToolRun {
    int status = -1;
    std::string stderrText;
};

// This test program's own folder, removed when it ends.
const TempDir& scratchFolder() {
    // Built on the first call and destroyed at program exit, so the tests share one folder. A file
    // name used by two tests would refer to the same file.
    static const TempDir dir("halvex-jpeg2ppm");
    return dir;
}

// An empty name gives the folder itself, which the refused-target test uses as a directory.
fs::path scratch(const std::string& name) { return scratchFolder().path() / name; }

// shellPrefix runs first in the same shell (limits, traps).
ToolRun runTool(const std::vector<std::string>& args, const std::string& shellPrefix = "") {
    // Runs share this one error file. The redirection empties it at the start of a run and the
    // text is read back before returning, so runs must not overlap.
    const fs::path errors = scratch("stderr.txt");
    // The prefix must end with its own separator, such as "; ". Single quotes keep spaces in paths
    // together, so neither the tool's path nor an argument may contain a single quote.
    std::string command = shellPrefix + std::string("'") + HALVEX_JPEG2PPM + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>'" + errors.string() + "'";
    ToolRun r;
    const int raw = std::system(command.c_str());
    // system() returns a wait status, not the exit status: on Linux a tool that exits with 2 gives
    // 512 here, and WEXITSTATUS turns that back into 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errors);
    std::stringstream text;
    // With an empty error file this inserts nothing and sets the fail bit of text, but str() still
    // returns "", which is what a quiet run should give.
    text << in.rdbuf();
    r.stderrText = text.str();
    return r;
}

std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = scratch(name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool is started on it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return path.string();
}

std::vector<uint8_t> readAll(const fs::path& path) { return jpegtest::readFile(path.string()); }

// Builds the expected output file byte for byte. A 33x21 colour picture gets the 13-byte header
// "P6\n33 21\n255\n", and the samples follow unchanged, so they must already be packed as the
// format wants: three bytes a pixel for P6, one for P5.
std::vector<uint8_t> netpbm(const char* magic, const jpegtest::Picture& p) {
    const std::string header = std::string(magic) + "\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), p.pixels.begin(), p.pixels.end());
    return bytes;
}

TEST(Jpeg2ppmE2E, ColourAndGreyPictures) {
    // Neither size is a multiple of 8, so the blocks at the right and bottom edges are only partly
    // used.
    const auto colour = jpegtest::encode(jpegtest::makePicture(33, 21, 3));
    const auto grey = jpegtest::encode(jpegtest::makePicture(20, 13, 1));
    const std::string colourPath = writeFile("colour.jpg", colour);
    const std::string greyPath = writeFile("grey.jpg", grey);
    const fs::path out = scratch("out.ppm");

    // The three runs write to the same output. ASSERT stops the test if one fails, so a picture
    // from an earlier run is never compared in its place.
    ASSERT_EQ(runTool({colourPath, out.string()}).status, 0);
    EXPECT_EQ(readAll(out), netpbm("P6", jpegtest::decodeBytes(colour, true).picture));
    ASSERT_EQ(runTool({"--exact", colourPath, out.string()}).status, 0);
    EXPECT_EQ(readAll(out), netpbm("P6", jpegtest::decodeReference(colour)));  // the exact path is libjpeg's
    ASSERT_EQ(runTool({greyPath, out.string()}).status, 0);
    EXPECT_EQ(readAll(out), netpbm("P5", jpegtest::decodeBytes(grey, true).picture));
    fs::remove(out);
}

TEST(Jpeg2ppmE2E, DecoderErrorWritesNothing) {
    const std::string notJpeg = writeFile("photo.jpg", {'G', 'I', 'F', '8', '9', 'a'});
    const fs::path out = scratch("never.ppm");
    // Removing a file that does not exist is no error. It makes sure the checks below see only
    // what these runs created.
    fs::remove(out);
    const ToolRun r = runTool({notJpeg, out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stderrText, "jpeg2ppm: " + notJpeg + ": error -217 (no start-of-image marker)\n");
    EXPECT_FALSE(fs::exists(out));

    // An error while lines are decoded leaves no partial file either.
    jpegtest::EncodeOptions o;
    // A marker follows each MCU except the last. Even with 16x16 MCUs a 64x64 picture has 16 of
    // them and so 15 markers, enough for a ninth.
    o.restartInterval = 1;
    auto damaged = jpegtest::encode(jpegtest::makePicture(64, 64, 3), o);
    int seen = 0;
    for (size_t i = 0; i + 1 < damaged.size(); ++i) {
        // Restart markers cycle through D0 to D7, so the ninth is D0 again and the XOR makes it
        // D2, out of sequence. The count goes on past nine, so exactly one marker changes. By then
        // nine MCUs are intact, which puts the error after decoding has begun.
        if (damaged[i] == 0xFF && damaged[i + 1] >= 0xD0 && damaged[i + 1] <= 0xD7 && ++seen == 9) damaged[i + 1] ^= 2;
    }
    const ToolRun late = runTool({writeFile("damaged.jpg", damaged), out.string()});
    EXPECT_EQ(late.status, 1);
    EXPECT_NE(late.stderrText.find("error -228 (restart marker missing or out of sequence)"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));
}

TEST(Jpeg2ppmE2E, OtherFailuresExitWith2) {
    const fs::path out = scratch("unused.ppm");
    EXPECT_EQ(runTool({}).status, 2);
    EXPECT_EQ(runTool({"--fast", "a.jpg", out.string()}).status, 2);
    EXPECT_EQ(runTool({"only-one.jpg"}).status, 2);
    const ToolRun missing = runTool({scratch("missing.jpg").string(), out.string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.stderrText.find("missing.jpg"), std::string::npos);
    const std::string good = writeFile("good.jpg", jpegtest::encode(jpegtest::makePicture(8, 8, 3)));
    // The input is good here, so the status comes from the output side: a missing parent folder is
    // not created.
    EXPECT_EQ(runTool({good, (scratch("no-such-dir") / "out.ppm").string()}).status, 2);
}

std::string readText(const fs::path& path) {
    const std::vector<uint8_t> bytes = readAll(path);
    return std::string(bytes.begin(), bytes.end());
}

// Files in the scratch folder whose names start with prefix.
int filesStartingWith(const std::string& prefix) {
    int count = 0;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The iterator also lists names that begin with a dot, which the ".jpeg2ppm-" check relies on.
    for (const auto& entry : fs::directory_iterator(scratchFolder().path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
    return count;
}

TEST(Jpeg2ppmE2E, FailedDecodeLeavesAnExistingOutputAsItWas) {
    const fs::path out = scratch("kept.ppm");
    std::ofstream(out) << "an earlier picture";
    jpegtest::EncodeOptions o;
    o.restartInterval = 1;
    auto damaged = jpegtest::encode(jpegtest::makePicture(64, 64, 3), o);
    int seen = 0;
    for (size_t i = 0; i + 1 < damaged.size(); ++i) {
        if (damaged[i] == 0xFF && damaged[i + 1] >= 0xD0 && damaged[i + 1] <= 0xD7 && ++seen == 9) damaged[i + 1] ^= 2;
    }
    // The first input fails before any line exists, the second after decoding has begun. The old
    // output must survive both.
    for (const std::string& input : {writeFile("gif.jpg", {'G', 'I', 'F', '8', '9', 'a'}), writeFile("late.jpg", damaged)}) {
        EXPECT_EQ(runTool({input, out.string()}).status, 1) << input;
        EXPECT_EQ(readText(out), "an earlier picture") << input;
    }
}

TEST(Jpeg2ppmE2E, FailedWriteLeavesTheOutputAndRemovesNothingItDidNotMake) {
    const std::string good = writeFile("big.jpg", jpegtest::encode(jpegtest::makePicture(200, 150, 3)));
    // The output may grow to at most 1 KB: the write fails part way.
    const fs::path out = scratch("limited.ppm");
    std::ofstream(out) << "an earlier picture";
    // The ignored signal is inherited by the tool, so passing the limit makes its write fail with
    // "File too large" instead of killing it. The limit covers the redirected error text too,
    // which is short enough to fit.
    const ToolRun limited = runTool({good, out.string()}, "trap '' XFSZ; ulimit -f 1; ");
    EXPECT_EQ(limited.status, 2);
    EXPECT_NE(limited.stderrText.find("cannot write (File too large)"), std::string::npos) << limited.stderrText;
    EXPECT_EQ(readText(out), "an earlier picture");
    EXPECT_EQ(filesStartingWith(".jpeg2ppm-"), 0) << "a temporary file was left behind";

    // Targets that are not regular files are refused and stay what they were.
    for (const std::string& target : {std::string("/dev/full"), scratch("").string()}) {
        // Writes to /dev/full fail for lack of space, so getting the "not a regular file" text
        // instead shows that the target was refused for its type.
        const ToolRun r = runTool({good, target});
        EXPECT_EQ(r.status, 2) << target;
        EXPECT_NE(r.stderrText.find("not a regular file"), std::string::npos) << r.stderrText;
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_directory(scratchFolder().path()));
}

TEST(Jpeg2ppmE2E, SymbolicLinkKeepsPointingAtTheReplacedPicture) {
    const fs::path real = scratch("real.ppm");
    const fs::path link = scratch("link.ppm");
    std::ofstream(real) << "an earlier picture";
    fs::create_symlink(real, link);
    const std::string gif = writeFile("not.jpg", {'G', 'I', 'F'});
    EXPECT_EQ(runTool({gif, link.string()}).status, 1);
    // Renaming a new file onto the link's own name would replace the link, so the tool has to work
    // on the file it points at.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readText(real), "an earlier picture");

    const auto colour = jpegtest::encode(jpegtest::makePicture(16, 8, 3));
    ASSERT_EQ(runTool({writeFile("small.jpg", colour), link.string()}).status, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    // Reads the target by its own name, to show that the new picture arrived there.
    EXPECT_EQ(readAll(real), netpbm("P6", jpegtest::decodeBytes(colour, true).picture));
}

TEST(Jpeg2ppmE2E, CutFileIsDecodedAndNamed) {
    const auto whole = jpegtest::encode(jpegtest::makePicture(96, 96, 3));
    const std::vector<uint8_t> half(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    const std::string input = writeFile("half.jpg", half);
    const fs::path out = scratch("half.ppm");
    const ToolRun r = runTool({input, out.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stderrText, "jpeg2ppm: " + input + ": the file ends early; the missing part of the picture is filled in\n");
    // The reference decodes the same cut bytes, so the filled-in part has to match as well.
    EXPECT_EQ(readAll(out), netpbm("P6", jpegtest::decodeBytes(half, true).picture));
    // A whole file says nothing.
    EXPECT_EQ(runTool({writeFile("whole.jpg", whole), out.string()}).stderrText, "");
}

}  // namespace

#endif
