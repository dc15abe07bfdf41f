// The texture loaders in a real GL context: row orders, the alpha channel, empty textures,
// the unpack alignment, the loading hook, and every failure ending the program with status 1
// and the file named on stderr.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "assets/jpeg_fixtures.h"
#include "render/render_context.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using jpegtest::Picture;

// This program's own folder for the files the tests write, removed when it ends.
const TempDir& scratch() {
    static const TempDir dir("halvex-loader");
    return dir;
}

struct Rgb {
    int r, g, b;
};

Picture pictureOf(int width, int height, const std::vector<Rgb>& pixels) {
    Picture p{width, height, 3, {}};
    for (const Rgb& c : pixels) p.pixels.insert(p.pixels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
    return p;
}

std::string writeJpeg(const std::string& name, const Picture& picture, int lumaH = 1, int lumaV = 1) {
    jpegtest::EncodeOptions o;
    o.quality = 100;
    o.lumaH = lumaH;
    o.lumaV = lumaV;
    const auto bytes = jpegtest::encode(picture, o);
    const fs::path path = scratch().path() / ("halvex_loader_" + name + ".jpg");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path.string();
}

// The 2x2 picture: red top left, green top right, blue bottom left, white bottom right.
std::string twoByTwo() {
    static const std::string path = writeJpeg("2x2", pictureOf(2, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}));
    return path;
}

void expectNear(const unsigned char* p, Rgb c, const char* what) {
    EXPECT_NEAR(p[0], c.r, 12) << what;
    EXPECT_NEAR(p[1], c.g, 12) << what;
    EXPECT_NEAR(p[2], c.b, 12) << what;
}

std::vector<unsigned char> textureImage(GLuint name, GLenum format, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * (format == GL_RGBA ? 4 : 3));
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

GLint textureLevelSize(GLuint name, GLenum which) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &value);
    return value;
}

std::vector<double> gHookCalls;
void recordHook(double value) { gHookCalls.push_back(value); }

class TextureLoaderGL : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        context_ = std::make_unique<RenderContext>();
        gHookCalls.clear();
    }
    std::unique_ptr<RenderContext> context_;
};

TEST_F(TextureLoaderGL, RowsGoUpBottomFirst) {
    context_->loadJpegTexture(twoByTwo().c_str(), 7);
    const GLuint name = context_->textureSlots[7];
    ASSERT_NE(name, 0u);
    EXPECT_EQ(textureLevelSize(name, GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(textureLevelSize(name, GL_TEXTURE_HEIGHT), 2);
    const auto pixels = textureImage(name, GL_RGB, 2, 2);
    expectNear(&pixels[0], {0, 0, 255}, "first row: blue");
    expectNear(&pixels[3], {255, 255, 255}, "first row: white");
    expectNear(&pixels[6], {255, 0, 0}, "second row: red");
    expectNear(&pixels[9], {0, 255, 0}, "second row: green");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureLoaderGL, PixelBlockIsTurnedBy180Degrees) {
    int width = 0, height = 0;
    unsigned char* block = context_->decodeJpegToPixels(twoByTwo().c_str(), width, height);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    expectNear(block + 0, {255, 255, 255}, "white");
    expectNear(block + 3, {0, 0, 255}, "blue");
    expectNear(block + 6, {0, 255, 0}, "green");
    expectNear(block + 9, {255, 0, 0}, "red");
    std::free(block);
    EXPECT_TRUE(gHookCalls.empty());
}

TEST_F(TextureLoaderGL, RowsOfAnyByteLengthUploadUnskewed) {
    // 5 RGB pixels make 15-byte rows; each row has its own colour.
    const std::vector<Rgb> rowColours = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}};
    std::vector<Rgb> pixels;
    for (const Rgb& c : rowColours) pixels.insert(pixels.end(), 5, c);
    const std::string path = writeJpeg("5x3", pictureOf(5, 3, pixels));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);  // whatever the caller had stays as it was
    context_->loadJpegTexture(path.c_str(), 8);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 2);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const auto texture = textureImage(context_->textureSlots[8], GL_RGB, 5, 3);
    for (int row = 0; row < 3; ++row) {
        for (int x = 0; x < 5; ++x) expectNear(&texture[(row * 5 + x) * 3], rowColours[2 - row], "row colour");
    }
}

TEST_F(TextureLoaderGL, AlphaComesFromTheGreenByteOfTheSecondFile) {
    // Four bands of eight rows, each with its own colour and its own alpha, so colour rows
    // paired with the wrong alpha rows show. The alpha picture's red and blue bytes differ
    // from its green one, so only green can give these values.
    const Rgb colours[4] = {{220, 40, 40}, {40, 200, 40}, {40, 40, 220}, {210, 210, 40}};
    const Rgb alphas[4] = {{0, 255, 0}, {255, 0, 255}, {40, 170, 40}, {200, 85, 200}};
    const int wantAlpha[4] = {255, 0, 170, 85};
    std::vector<Rgb> colour, alpha;
    for (int y = 0; y < 32; ++y) {
        colour.insert(colour.end(), 16, colours[y / 8]);
        alpha.insert(alpha.end(), 16, alphas[y / 8]);
    }
    const std::string colourPath = writeJpeg("leaf", pictureOf(16, 32, colour));
    const std::string alphaPath = writeJpeg("leafa", pictureOf(16, 32, alpha));
    context_->textureSlotBase = 3;  // loaders add the base
    context_->loadJpegTextureWithAlpha(colourPath.c_str(), alphaPath.c_str(), 2);
    ASSERT_EQ(gHookCalls.size(), 0u);
    const GLuint name = context_->textureSlots[5];
    ASSERT_NE(name, 0u);
    const auto texture = textureImage(name, GL_RGBA, 16, 32);
    // The first rows in memory are the bottom of the picture. Rows next to a band edge may
    // blur across it in the JPEG files; the middle rows of each band may not.
    for (int row = 0; row < 32; ++row) {
        const int band = 3 - row / 8;
        if (row % 8 < 2 || row % 8 > 5) continue;
        const unsigned char* p = &texture[static_cast<size_t>(row) * 16 * 4];
        expectNear(p, colours[band], "colour");
        EXPECT_NEAR(p[3], wantAlpha[band], 16) << "row " << row;
    }
}

TEST_F(TextureLoaderGL, LoadingHookIsCalledBeforeEachTexture) {
    context_->loadingHook = recordHook;
    context_->loadJpegTexture(twoByTwo().c_str(), 1);
    context_->loadJpegTextureWithAlpha(twoByTwo().c_str(), twoByTwo().c_str(), 2);
    int w = 0, h = 0;
    std::free(context_->decodeJpegToPixels(twoByTwo().c_str(), w, h));
    EXPECT_EQ(gHookCalls, (std::vector<double>{0.1, 0.1}));
}

TEST_F(TextureLoaderGL, EmptyTextureIsBlackAndRenewedEachTime) {
    context_->createEmptyTexture(90000, 128, 128);
    const GLuint first = context_->textureSlots[90000];
    ASSERT_NE(first, 0u);
    EXPECT_EQ(textureLevelSize(first, GL_TEXTURE_WIDTH), 128);
    const auto pixels = textureImage(first, GL_RGB, 128, 128);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](unsigned char v) { return v == 0; }));
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    context_->createEmptyTexture(90000, 7, 5);  // odd sizes too
    EXPECT_NE(context_->textureSlots[90000], first);
    EXPECT_EQ(textureLevelSize(context_->textureSlots[90000], GL_TEXTURE_WIDTH), 7);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Failures: the program ends with status 1 and the file named on stderr.
TEST_F(TextureLoaderGL, MissingFileEndsTheProgram) {
    const std::string missing = (scratch().path() / "halvex_no_such_texture.jpg").string();
    EXPECT_EXIT(context_->loadJpegTexture(missing.c_str(), 1), testing::ExitedWithCode(1),
                "Jpg: .*halvex_no_such_texture\\.jpg: cannot open");
    EXPECT_EXIT(context_->loadJpegTextureWithAlpha(twoByTwo().c_str(), missing.c_str(), 1), testing::ExitedWithCode(1),
                "halvex_no_such_texture\\.jpg");
}

TEST_F(TextureLoaderGL, NonJpegFileEndsTheProgram) {
    const fs::path path = scratch().path() / "halvex_not_a_jpeg.jpg";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("P3\n1 1\n255\n0 0 0\n", f);
    std::fclose(f);
    EXPECT_EXIT(context_->loadJpegTexture(path.c_str(), 1), testing::ExitedWithCode(1),
                "Jpg !: .*halvex_not_a_jpeg\\.jpg: error -217 \\(no start-of-image marker\\)");
}

}  // namespace

// Failures that need no GL context also run under the sanitizers.
namespace {

class TextureLoaderFailure : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        context_ = std::make_unique<RenderContext>();
    }
    std::unique_ptr<RenderContext> context_;
};

TEST_F(TextureLoaderFailure, GreyscaleFileIsRefusedByName) {
    Picture grey{8, 8, 1, std::vector<uint8_t>(64, 128)};
    jpegtest::EncodeOptions o;
    const auto bytes = jpegtest::encode(grey, o);
    const fs::path path = scratch().path() / "halvex_grey_texture.jpg";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    int w = 0, h = 0;
    EXPECT_EXIT(context_->decodeJpegToPixels(path.c_str(), w, h), testing::ExitedWithCode(1),
                "halvex_grey_texture\\.jpg: greyscale JPEG");
}

TEST_F(TextureLoaderFailure, DamageAfterBeginEndsTheProgram) {
    // A restart marker out of sequence shows only while lines are decoded.
    jpegtest::EncodeOptions o;
    o.restartInterval = 1;
    auto bytes = jpegtest::encode(jpegtest::makePicture(64, 64, 3), o);
    int seen = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] >= 0xD0 && bytes[i + 1] <= 0xD7 && ++seen == 5) bytes[i + 1] ^= 4;
    }
    const fs::path path = scratch().path() / "halvex_damaged_texture.jpg";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    int w = 0, h = 0;
    EXPECT_EXIT(context_->decodeJpegToPixels(path.c_str(), w, h), testing::ExitedWithCode(1),
                "halvex_damaged_texture\\.jpg: error -228");
}

TEST_F(TextureLoaderFailure, CutFileIsLoadedAndNamedOnStderr) {
    const auto whole = jpegtest::encode(jpegtest::makePicture(96, 96, 3));
    const std::vector<uint8_t> half(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    const fs::path path = scratch().path() / "halvex_cut_texture.jpg";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(half.data(), 1, half.size(), f);
    std::fclose(f);
    for (const auto& [file, cut] : {std::pair{path.string(), true}, std::pair{writeJpeg("whole", jpegtest::makePicture(96, 96, 3)), false}}) {
        int w = 0, h = 0;
        testing::internal::CaptureStderr();
        unsigned char* pixels = context_->decodeJpegToPixels(file.c_str(), w, h);
        const std::string said = testing::internal::GetCapturedStderr();
        std::free(pixels);
        EXPECT_EQ(w, 96);
        EXPECT_EQ(h, 96);
        if (cut) {
            EXPECT_EQ(said, "halvex3: " + file + ": the file ends early; the missing part of the picture is filled in\n");
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

// Damaged coded data still gives a whole picture, used as decoded, and one line that names
// the file and what was met.
TEST_F(TextureLoaderFailure, DamagedFileIsLoadedAndNamedOnStderrOnce) {
    const auto whole = jpegtest::encode(jpegtest::makePicture(96, 96, 3));
    // 24 data bytes between the last scan's data and EOI (more than a bit reader reads ahead).
    std::vector<uint8_t> extraneous(whole.begin(), whole.end() - 2);
    extraneous.insert(extraneous.end(), 24, 0x12);
    extraneous.insert(extraneous.end(), {0xFF, 0xD9});
    // The scan's data stops half way, at an EOI: the file itself is whole. The 1-bits decoded
    // in place of the missing data start no code of the tables, so that is met too.
    std::vector<uint8_t> stopped(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    if (stopped.back() == 0xFF) stopped.pop_back();
    stopped.insert(stopped.end(), {0xFF, 0xD9});
    const struct {
        const char* name;
        const std::vector<uint8_t>& bytes;
        const char* met;
    } cases[] = {
        // The bytes the bit reader had read ahead are not counted: 16 to 24 of them are left.
        {"extraneous", extraneous, "(1[6-9]|2[0-4]) extraneous bytes before marker 0xD9"},
        {"stopped", stopped, "a Huffman code not in its table; a marker inside the coded data, before its scan ended"},
    };
    for (const auto& c : cases) {
        const fs::path path = scratch().path() / (std::string("halvex_") + c.name + "_texture.jpg");
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        int w = 0, h = 0;
        testing::internal::CaptureStderr();
        unsigned char* pixels = context_->decodeJpegToPixels(path.c_str(), w, h);
        const std::string said = testing::internal::GetCapturedStderr();
        std::free(pixels);
        EXPECT_EQ(w, 96);
        EXPECT_EQ(h, 96);
        const std::string named = "halvex3: " + path.string() + ": corrupt JPEG data (";
        const std::string used = "); the picture is used as decoded\n";
        ASSERT_GT(said.size(), named.size() + used.size()) << said;
        EXPECT_EQ(said.substr(0, named.size()), named);
        EXPECT_EQ(said.substr(said.size() - used.size()), used);
        EXPECT_THAT(said.substr(named.size(), said.size() - named.size() - used.size()), testing::MatchesRegex(c.met));
    }
}

TEST_F(TextureLoaderFailure, MissingFileForThePixelBlock) {
    int w = 0, h = 0;
    // The full path of where it looked, and how to point the show at its data.
    EXPECT_EXIT(context_->decodeJpegToPixels("textures/halvex_missing_512c.jpg", w, h), testing::ExitedWithCode(1),
                "Jpg: /.*/textures/halvex_missing_512c\\.jpg: cannot open the file \\(No such file or directory\\)");
    EXPECT_EXIT(context_->decodeJpegToPixels("textures/halvex_missing_512c.jpg", w, h), testing::ExitedWithCode(1),
                "--data DIR");
}

}  // namespace
