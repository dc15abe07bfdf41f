// The generated pictures, read back with libjpeg-turbo and with the show's own decoder: every
// file is a three-component JPEG of the expected size and encoding that both decode alike, and
// each one looks the way its use in the show needs.

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "assets/jpeg/jpeg_decoder.h"
#include "assets/jpeg/jpeg_stream.h"

namespace {

const std::string kTextures = std::string(HALVEX_TEST_DATA_DIR) + "/textures/";

// One decoded file as the tests see it: facts from the header beside three views of the same
// pixels. The three vectors are filled in one pass, so pixel i of luma matches entries 3i to 3i +
// 2 of rgb and bytes.
struct Picture {
    int width = 0;
    int height = 0;
    int components = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    bool progressive = false;
    unsigned restartInterval = 0;
    // Sampling factors of component 0. Beside one-by-one chroma, 2 and 2 mean 4:2:0, and 1 and 1
    // mean 4:4:4.
    int lumaH = 0, lumaV = 0;
    bool chromaOneByOne = false;
    bool standardHuffman = false;  // sequential files only: the tables of T.81 annex K
    std::vector<float> luma;       // 0..1, row 0 at the top
    std::vector<float> rgb;        // 0..1, three per pixel
    std::vector<uint8_t> bytes;    // R, G, B per pixel as decoded

    // No bounds are checked, so x and y must lie inside the picture. In a 512-wide picture at(3,
    // 2) reads entry 2 * 512 + 3 = 1027.
    float at(int x, int y) const { return luma[static_cast<size_t>(y) * width + x]; }
    float green(int x, int y) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + 1]; }
};

// libjpeg hands back only a pointer to the jpeg_error_mgr. base must stay the first member, so
// that onError can cast that pointer to the whole struct and reach the jump buffer.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires error_exit not to return, and its default one ends the process. Jumping instead
// lets readPicture report one bad file as false while the other tests still run.
void onError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

// Compares how many codes there are of each length, not the symbols they stand for. A table the
// file has not defined counts as different.
bool sameBits(const JHUFF_TBL* table, const std::vector<UINT8>& bits) {
    if (!table) return false;
    for (size_t i = 0; i < bits.size(); ++i) {
        if (table->bits[i] != bits[i]) return false;
    }
    return true;
}

// Decodes a whole file; false if libjpeg-turbo reports an error. `plain` asks for the integer
// transform and plain (replicating) chroma upsampling, which the show's decoder matches exactly.
bool readPicture(const std::string& path, Picture& out, bool plain = false) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // Zeroed first, so that the destroy call on the error path finds no memory manager to free if
    // creation itself fails.
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    // Gives 0 when armed and 1 when onError jumps back. It has to come before the first libjpeg
    // call that can fail. The file pointer does not change after this point, so it still holds its
    // value for the close.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header stops at the first scan, so the sizes, sampling factors and any Huffman
    // tables defined before that scan can already be read, with no pixel decoded yet.
    out.width = static_cast<int>(cinfo.image_width);
    out.height = static_cast<int>(cinfo.image_height);
    out.components = cinfo.num_components;
    out.colorSpace = cinfo.jpeg_color_space;
    out.progressive = cinfo.progressive_mode;
    out.restartInterval = cinfo.restart_interval;
    out.lumaH = cinfo.comp_info[0].h_samp_factor;
    out.lumaV = cinfo.comp_info[0].v_samp_factor;
    // The component count is tested first, so a one-component file never has its chroma entries
    // looked at.
    out.chromaOneByOne = cinfo.num_components == 3 && cinfo.comp_info[1].h_samp_factor == 1 &&
                         cinfo.comp_info[1].v_samp_factor == 1 && cinfo.comp_info[2].h_samp_factor == 1 &&
                         cinfo.comp_info[2].v_samp_factor == 1;
    // Luminance tables of T.81 annex K.3 (bits[1..16]).
    const std::vector<UINT8> dcBits = {0, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    // Entry 0 is padding, because libjpeg counts from length 1. The other sixteen add up to 162 AC
    // codes here (0x7d is 125 of them) and to 12 in the DC list above.
    const std::vector<UINT8> acBits = {0, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
    out.standardHuffman = sameBits(cinfo.dc_huff_tbl_ptrs[0], dcBits) && sameBits(cinfo.ac_huff_tbl_ptrs[0], acBits);

    // Output settings belong between reading the header, which resets them to defaults, and
    // starting the decompression, which fixes them.
    cinfo.out_color_space = JCS_RGB;
    if (plain) {
        cinfo.dct_method = JDCT_ISLOW;
        cinfo.do_fancy_upsampling = FALSE;
    }
    jpeg_start_decompress(&cinfo);
    // output_width is known only once decompression has started. No scaling is asked for, so it
    // equals the image width that sizes the vectors below.
    std::vector<JSAMPLE> row(static_cast<size_t>(cinfo.output_width) * 3);
    out.luma.resize(static_cast<size_t>(out.width) * out.height);
    out.rgb.resize(out.luma.size() * 3);
    out.bytes.resize(out.luma.size() * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines moves output_scanline on by the line
        // it delivers.
        const size_t y = cinfo.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (size_t x = 0; x < cinfo.output_width; ++x) {
            const float r = row[3 * x] / 255.0f, g = row[3 * x + 1] / 255.0f, b = row[3 * x + 2] / 255.0f;
            const size_t i = y * out.width + x;
            // The weights add up to 1, so luma stays within 0..1: white gives 1.0 and pure green
            // 0.587.
            out.luma[i] = 0.299f * r + 0.587f * g + 0.114f * b;
            out.rgb[3 * i] = r;
            out.rgb[3 * i + 1] = g;
            out.rgb[3 * i + 2] = b;
            // The unscaled bytes are kept as well, so the comparison between decoders involves no
            // rounding of floats.
            std::copy_n(&row[3 * x], 3, &out.bytes[3 * i]);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return true;
}

// One file stands for the whole set. If it exists, any other missing file makes its tests fail
// instead of being skipped.
bool assetsGenerated() { return std::filesystem::exists(kTextures + "superfilm3.jpg"); }

// A failed read is recorded and the caller carries on with whatever was filled in, since gtest's
// ASSERT macros work only in functions that return void.
Picture load(const std::string& name) {
    Picture p;
    EXPECT_TRUE(readPicture(kTextures + name, p)) << name;
    return p;
}

// v & (v - 1) clears the lowest set bit, so nothing remains only if there was a single one: 512 &
// 511 is 0, but 384 & 383 leaves 256. Zero would pass that test, hence the check on v.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// What one file's header must say. The table below feeds both the per-file tests and the check
// that the set covers every kind of encoding, so changing an entry affects both.
struct Expected {
    const char* file;
    int width, height;
    bool progressive;
    // Distance between restart markers in MCUs, 0 for none. In text.jpg an MCU is 8 pixels wide,
    // so 64 of them make exactly one row of 512 pixels; the 5 of leafa.jpg makes restarts fall
    // inside rows.
    unsigned restart;
    int lumaH, lumaV;
    bool optimisedHuffman;  // checked on sequential files (progressive ones always carry their own)
};

const Expected kFiles[] = {
    {"superfilm3.jpg", 512, 512, false, 0, 2, 2, false},
    {"512c.jpg", 512, 512, true, 16, 2, 2, true},
    {"envmap5ac.jpg", 512, 512, false, 0, 1, 1, true},
    {"leaf.jpg", 256, 512, true, 0, 1, 1, true},
    {"leafa.jpg", 256, 512, false, 5, 2, 2, false},
    {"blob41b.jpg", 256, 256, false, 0, 2, 1, true},
    {"text.jpg", 512, 512, false, 64, 1, 1, false},
    {"kirrow.jpg", 512, 256, true, 0, 2, 2, true},
    {"vantrel.jpg", 512, 256, false, 0, 2, 2, true},
    {"bemly.jpg", 512, 256, false, 0, 1, 2, false},
    {"lorb.jpg", 512, 256, true, 24, 1, 1, true},
    {"round1.jpg", 256, 256, false, 0, 2, 2, false},
};

class AssetPictures : public ::testing::TestWithParam<Expected> {
protected:
    void SetUp() override {
        if (!assetsGenerated()) GTEST_SKIP() << "assets not generated (HALVEX_ASSETS=OFF)";
    }
};

TEST_P(AssetPictures, DecodesAsAColourJpegOfItsSizeAndEncoding) {
    const Expected& e = GetParam();
    Picture p;
    ASSERT_TRUE(readPicture(kTextures + e.file, p)) << e.file;
    EXPECT_EQ(p.components, 3);
    EXPECT_EQ(p.colorSpace, JCS_YCbCr);
    EXPECT_TRUE(isPowerOfTwo(p.width) && isPowerOfTwo(p.height)) << p.width << "x" << p.height;
    EXPECT_EQ(p.width, e.width);
    EXPECT_EQ(p.height, e.height);
    EXPECT_EQ(p.progressive, e.progressive);
    EXPECT_EQ(p.restartInterval, e.restart);
    EXPECT_EQ(p.lumaH, e.lumaH);
    EXPECT_EQ(p.lumaV, e.lumaV);
    EXPECT_TRUE(p.chromaOneByOne);
    if (!e.progressive) {
        // The two flags are opposites: a file with tables of its own must differ from the annex K
        // counts. Progressive files are left out, as the header read sees only the tables that
        // precede their first scan.
        EXPECT_EQ(p.standardHuffman, !e.optimisedHuffman);
    }
}

// The show's decoder, driven as its texture loader drives it: R, G, B of every line.
struct OwnDecoding {
    int errorCode = 0;
    int width = 0, height = 0, components = 0;
    bool progressive = false;
    int lastResult = 0;  // what decode() says after the last line
    std::vector<uint8_t> bytes;
};

// Runs the decoder in its required order: construct on an open stream, begin, one decode per line,
// release. The stream is declared first so that it outlives the decoder pointing to it. The header
// fields are copied before the error check, so a failed result still carries them.
OwnDecoding decodeWithOwnDecoder(const std::string& path, bool fast) {
    OwnDecoding out;
    JpegFileStream stream;
    stream.open(path.c_str());
    JpegDecoder decoder(&stream, fast);
    out.errorCode = decoder.errorCode;
    out.width = decoder.width;
    out.height = decoder.height;
    out.components = decoder.componentCount;
    out.progressive = decoder.progressive;
    if (out.errorCode != 0) return out;
    if (decoder.begin() != 0) {
        out.errorCode = decoder.errorCode;
        return out;
    }
    out.bytes.reserve(static_cast<size_t>(decoder.width) * decoder.height * 3);
    for (int y = 0; y < decoder.height; ++y) {
        const uint8_t* line = nullptr;
        int length = 0;
        // A line holds four bytes per pixel, 2048 for a width of 512. A wrong length without an
        // error code is reported as -1, so it cannot pass for success.
        if (decoder.decode(line, length) != 0 || length != decoder.width * 4) {
            out.errorCode = decoder.errorCode != 0 ? decoder.errorCode : -1;
            decoder.release();
            return out;
        }
        // Keeps the first three of each four bytes, which gives the same layout as Picture::bytes.
        for (int x = 0; x < decoder.width; ++x) out.bytes.insert(out.bytes.end(), line + 4 * x, line + 4 * x + 3);
    }
    const uint8_t* line = nullptr;
    int length = 0;
    // One call beyond the last line: the test expects 1 here, where each picture line gave 0.
    out.lastResult = decoder.decode(line, length);
    decoder.release();
    return out;
}

TEST_P(AssetPictures, ShowDecoderReadsItAsLibjpegDoes) {
    const Expected& e = GetParam();
    Picture reference;
    ASSERT_TRUE(readPicture(kTextures + e.file, reference, true)) << e.file;
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast path" : "exact path");
        const OwnDecoding ours = decodeWithOwnDecoder(kTextures + e.file, fast);
        ASSERT_EQ(ours.errorCode, 0);
        EXPECT_EQ(ours.width, e.width);
        EXPECT_EQ(ours.height, e.height);
        EXPECT_EQ(ours.components, 3);
        EXPECT_EQ(ours.progressive, e.progressive);
        EXPECT_EQ(ours.lastResult, 1);
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // length of ours.
        ASSERT_EQ(ours.bytes.size(), reference.bytes.size());
        if (!fast) {
            // The exact path is the integer transform with plain upsampling: the same bytes.
            EXPECT_TRUE(ours.bytes == reference.bytes);
            continue;
        }
        double squared = 0;
        for (size_t i = 0; i < ours.bytes.size(); ++i) {
            const double d = static_cast<double>(ours.bytes[i]) - reference.bytes[i];
            squared += d * d;
        }
        const double mse = squared / static_cast<double>(ours.bytes.size());
        // Identical pictures have an error of 0, which cannot be divided by, so 99 stands in. The
        // 40 dB limit corresponds to a mean squared error of about 6.5, or roughly 2.5 levels of
        // 255.
        const double psnr = mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
        std::printf("%s, fast path: PSNR %.1f dB against libjpeg-turbo\n", e.file, psnr);
        EXPECT_GT(psnr, 40.0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, AssetPictures, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<Expected>& info) {
                             std::string name = info.param.file;
                             // gtest accepts only letters, digits and underscores in a parameter
                             // name, so everything from the dot on is cut: leaf.jpg becomes leaf.
                             name = name.substr(0, name.find('.'));
                             return name == "512c" ? std::string("pattern512c") : name;
                         });

class AssetLooks : public ::testing::Test {
protected:
    void SetUp() override {
        if (!assetsGenerated()) GTEST_SKIP() << "assets not generated (HALVEX_ASSETS=OFF)";
    }
};

TEST_F(AssetLooks, TheSetUsesEveryEncodingTheDecoderMustHandle) {
    // Each flag needs just one matching file, and one file may set several: envmap5ac.jpg counts
    // for both full444 and optimised. Removing a file from the table can therefore leave a flag
    // unset.
    bool baseline420 = false, full444 = false, progressive = false, restarts = false, optimised = false;
    for (const Expected& e : kFiles) {
        const Picture p = load(e.file);
        baseline420 |= !p.progressive && p.lumaH == 2 && p.lumaV == 2;
        full444 |= p.lumaH == 1 && p.lumaV == 1;
        progressive |= p.progressive;
        restarts |= p.restartInterval > 0;
        optimised |= !p.progressive && !p.standardHuffman;
    }
    EXPECT_TRUE(baseline420);
    EXPECT_TRUE(full444);
    EXPECT_TRUE(progressive);
    EXPECT_TRUE(restarts);
    EXPECT_TRUE(optimised);
}

TEST_F(AssetLooks, LeafMaskHasTheLeafsSize) {
    const Picture leaf = load("leaf.jpg");
    const Picture mask = load("leafa.jpg");
    EXPECT_EQ(mask.width, leaf.width);
    EXPECT_EQ(mask.height, leaf.height);
}

TEST_F(AssetLooks, FilmGrainIsMostlyBlackWithSparseBrightSpecks) {
    const Picture p = load("superfilm3.jpg");
    double sum = 0;
    size_t bright = 0;
    for (float v : p.luma) {
        sum += v;
        if (v > 0.5f) ++bright;
    }
    // For 512x512 pixels the limits below allow roughly 131 to 7864 bright ones.
    const double fraction = static_cast<double>(bright) / p.luma.size();
    EXPECT_LT(sum / p.luma.size(), 0.06);
    EXPECT_GT(fraction, 0.0005);
    EXPECT_LT(fraction, 0.03);
    // It is drawn tiled: the step across each seam (last column to first, bottom row to
    // top) is no larger than most steps between neighbouring columns or rows inside.
    auto columnStep = [&](int a, int b) {
        double sum = 0;
        for (int y = 0; y < p.height; ++y) sum += std::abs(p.at(a, y) - p.at(b, y));
        return sum;
    };
    auto rowStep = [&](int a, int b) {
        double sum = 0;
        for (int x = 0; x < p.width; ++x) sum += std::abs(p.at(x, a) - p.at(x, b));
        return sum;
    };
    // Holds the 511 steps between inner neighbours; the seam is not among them. After sorting,
    // index 511 * 95 / 100 = 485 is the 95th percentile that the seam may not exceed.
    std::vector<double> columns, rows;
    for (int i = 0; i + 1 < p.width; ++i) columns.push_back(columnStep(i, i + 1));
    for (int i = 0; i + 1 < p.height; ++i) rows.push_back(rowStep(i, i + 1));
    std::sort(columns.begin(), columns.end());
    std::sort(rows.begin(), rows.end());
    EXPECT_LE(columnStep(p.width - 1, 0), columns[columns.size() * 95 / 100]);
    EXPECT_LE(rowStep(p.height - 1, 0), rows[rows.size() * 95 / 100]);
}

TEST_F(AssetLooks, SoftSpotFadesToBlackBeforeTheEdge) {
    const Picture p = load("blob41b.jpg");
    EXPECT_GT(p.at(p.width / 2, p.height / 2), 0.9f);
    float border = 0;
    // A single index walks all four sides, which works because this picture is square.
    for (int i = 0; i < p.width; ++i) {
        border = std::max({border, p.at(i, 0), p.at(i, p.height - 1), p.at(0, i), p.at(p.width - 1, i)});
    }
    EXPECT_LT(border, 4.0f / 255.0f);
    // Brightness falls steadily from the middle outwards.
    float previous = 2.0f;
    // Samples every eighth pixel along the middle row. The allowance of 0.01, about 2.5 levels,
    // absorbs small JPEG ripples.
    for (int x = p.width / 2; x < p.width; x += 8) {
        const float v = p.at(x, p.height / 2);
        EXPECT_LE(v, previous + 0.01f) << "at x " << x;
        previous = v;
    }
}

TEST_F(AssetLooks, RoundShapeIsABrightDiscWithASoftEdgeOnBlack) {
    const Picture p = load("round1.jpg");
    const int c = p.width / 2;
    EXPECT_GT(p.at(c, c), 0.95f);
    EXPECT_GT(p.at(c + p.width / 4, c), 0.95f);  // half-way to the edge: still inside
    EXPECT_LT(p.at(2, 2), 0.02f);
    EXPECT_LT(p.at(p.width - 3, p.height - 3), 0.02f);
    // The edge is soft: some pixels on the way out lie between dark and bright.
    int between = 0;
    // Each comparison adds 0 or 1, so this counts the pixels of the edge ramp between the centre
    // and the right side.
    for (int x = c; x < p.width; ++x) between += p.at(x, c) > 0.1f && p.at(x, c) < 0.9f;
    EXPECT_GE(between, 8);
}

TEST_F(AssetLooks, LeafMaskIsWhiteInsideAndBlackOutside) {
    const Picture m = load("leafa.jpg");
    // Column 128 of 256. The loop below samples it from row 51 in steps of 4, which ends exactly
    // on the bottom row, 511.
    const int cx = m.width / 2;
    // The leaf stands along the picture's height: white on the middle line from its stem at
    // the bottom row up to near the top.
    for (int y = m.height / 10; y < m.height; y += 4) EXPECT_GT(m.at(cx, y), 0.9f) << "row " << y;
    EXPECT_LT(m.at(cx, 2), 0.1f);  // above the tip
    for (int y = 0; y < m.height; y += 4) {
        EXPECT_LT(m.at(1, y), 0.1f);
        EXPECT_LT(m.at(m.width - 2, y), 0.1f);
    }
    // Nearly two-valued, so the show's alpha test at 0.5 gives a clean outline.
    size_t grey = 0;
    for (float v : m.luma) grey += v > 0.2f && v < 0.8f;
    EXPECT_LT(static_cast<double>(grey) / m.luma.size(), 0.03);
}

TEST_F(AssetLooks, LeafIsGreenWhereItsMaskIsWhite) {
    const Picture leaf = load("leaf.jpg");
    const Picture mask = load("leafa.jpg");
    // One index serves both pictures in the loop, so their sizes have to agree first.
    ASSERT_EQ(leaf.luma.size(), mask.luma.size());
    double r = 0, g = 0, b = 0;
    size_t count = 0;
    for (size_t i = 0; i < mask.luma.size(); ++i) {
        if (mask.luma[i] < 0.5f) continue;
        r += leaf.rgb[3 * i];
        g += leaf.rgb[3 * i + 1];
        b += leaf.rgb[3 * i + 2];
        ++count;
    }
    // Also ensures the colour sums below are not empty. They cover the same pixels, so comparing
    // sums is the same as comparing means.
    ASSERT_GT(count, mask.luma.size() / 5);
    EXPECT_GT(g, 1.3 * r);
    EXPECT_GT(g, 2.0 * b);
}

TEST_F(AssetLooks, TextHoldsEightRowsOfWhiteTextOnBlack) {
    const Picture p = load("text.jpg");
    const int rowHeight = p.height / 8;
    for (int row = 0; row < 8; ++row) {
        const int top = row * rowHeight;
        size_t ink = 0;
        float edge = 0;
        for (int y = top; y < top + rowHeight; ++y) {
            for (int x = 0; x < p.width; ++x) {
                ink += p.at(x, y) > 0.5f;
                // The rows are cut apart at multiples of 1/8: no letter may cross a cut.
                if (y < top + 3 || y >= top + rowHeight - 3) edge = std::max(edge, p.at(x, y));
            }
        }
        const double fraction = static_cast<double>(ink) / (static_cast<double>(rowHeight) * p.width);
        EXPECT_GT(fraction, 0.03) << "row " << row;
        EXPECT_LT(fraction, 0.4) << "row " << row;
        EXPECT_LT(edge, 0.2f) << "row " << row;
    }
}

TEST_F(AssetLooks, NamePlatesShowTheirNameFillingThePlate) {
    for (const char* file : {"kirrow.jpg", "vantrel.jpg", "bemly.jpg"}) {
        const Picture p = load(file);
        // The box starts inside out, so the first bright pixel sets all four sides. A plate
        // without ink keeps a negative extent and fails the checks below.
        int minX = p.width, maxX = -1, minY = p.height, maxY = -1;
        size_t ink = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (p.at(x, y) > 0.5f) {
                    ++ink;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        // For a 512x256 plate the ink must span more than 384 columns and more than 115 rows.
        EXPECT_GT(maxX - minX, p.width * 3 / 4) << file;
        EXPECT_GT(maxY - minY, p.height * 9 / 20) << file;
        const double fraction = static_cast<double>(ink) / p.luma.size();
        EXPECT_GT(fraction, 0.1) << file;
        EXPECT_LT(fraction, 0.6) << file;
    }
}

TEST_F(AssetLooks, LogoIsABrightEmblemInsideTheVisiblePart) {
    const Picture p = load("lorb.jpg");
    int minX = p.width, maxX = -1, minY = p.height, maxY = -1;
    size_t ink = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // A far lower threshold than for the name plates, so even the faint surroundings of
            // the emblem have to stay inside the margins.
            if (p.at(x, y) <= 0.1f) continue;
            ++ink;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    EXPECT_GT(static_cast<double>(ink) / p.luma.size(), 0.05);
    EXPECT_GT(maxX - minX, p.width / 2);
    // The logo quad overhangs the screen at the sides and the letterbox at top and bottom.
    EXPECT_GT(minX, p.width / 10);
    EXPECT_LT(maxX, p.width * 9 / 10);
    // With integer division on 512x256, the box must lie within columns 52 to 459 and rows 47 to
    // 208.
    EXPECT_GT(minY, p.height * 18 / 100);
    EXPECT_LT(maxY, p.height * 82 / 100);
}

TEST_F(AssetLooks, EnvironmentMapHasABrightSkyAndHorizonAboveADarkGround) {
    const Picture p = load("envmap5ac.jpg");
    // Mean luma of rows y0 up to but not including y1, over the middle half of the columns. At
    // 512x512 the sky band is rows 64 to 191, the horizon 252 to 259 and the ground 320 to 447.
    auto bandMean = [&](int y0, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = p.width / 4; x < p.width * 3 / 4; ++x) sum += p.at(x, y);
        }
        return sum / ((y1 - y0) * (p.width / 2));
    };
    const double sky = bandMean(p.height / 8, p.height * 3 / 8);
    const double horizon = bandMean(p.height / 2 - 4, p.height / 2 + 4);
    const double ground = bandMean(p.height * 5 / 8, p.height * 7 / 8);
    EXPECT_GT(sky, 0.35);
    EXPECT_GT(horizon, 0.7);
    EXPECT_LT(ground, 0.25);
}

TEST_F(AssetLooks, PatternCardIsAFullSizedPattern) {
    const Picture p = load("512c.jpg");
    ASSERT_EQ(p.width, 512);
    ASSERT_EQ(p.height, 512);
    double sum = 0, sq = 0;
    for (float v : p.luma) {
        sum += v;
        sq += v * v;
    }
    // The variance is the mean of the squares less the square of the mean. A flat card would give
    // about 0; the limit of 0.01 asks for a standard deviation above 0.1.
    const double mean = sum / p.luma.size();
    EXPECT_GT(sq / p.luma.size() - mean * mean, 0.01);
}

}  // namespace
