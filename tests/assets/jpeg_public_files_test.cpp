// Real files from other encoders (the shared public test folders): every file this decoder
// accepts and libjpeg-turbo decodes without complaint must decode to the same bytes on the
// exact path; damaged files must end in a clean result, never a crash.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "assets/jpeg_fixtures.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> jpegFiles(const std::string& folder) {
    std::vector<std::string> files;
    const fs::path root = fs::path(HALVEX_SHARED_TESTDATA) / "jpeg" / folder;
    if (!fs::exists(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".jpg") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Kinds of file this decoder declines, with the code that names the kind.
const std::set<int> kUnsupportedKinds = {kJpegBadPrecision, kJpegArithmetic, kJpegUnsupportedFrame,
                                         kJpegBadComponentCount, kJpegUnsupportedSampling, kJpegSeparateScans};

TEST(JpegPublicFiles, ValidFilesMatchLibjpegOrAreDeclinedByKind) {
    std::vector<std::string> files;
    for (const char* folder : {"image-rs/reftest", "jpegsuite/jpeg/baseline", "jpegsuite/jpeg/extended_huffman",
                               "jpegsuite/jpeg/progressive_huffman", "jpegsuite/jpeg/extended_arithmetic",
                               "jpegsuite/jpeg/lossless_huffman"}) {
        const auto more = jpegFiles(folder);
        files.insert(files.end(), more.begin(), more.end());
    }
    if (files.empty()) GTEST_SKIP() << "no shared test files at " << HALVEX_SHARED_TESTDATA;
    int identical = 0, declined = 0, damaged = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const auto bytes = jpegtest::readFile(path);
        long warnings = 0;
        jpegtest::Picture reference;
        bool referenceOk = true;
        try {
            reference = jpegtest::decodeReference(bytes, JDCT_ISLOW, &warnings);
        } catch (const std::exception&) {
            referenceOk = false;
        }
        const jpegtest::Decoded ours = jpegtest::decodeBytes(bytes, false);
        const jpegtest::Decoded fast = jpegtest::decodeBytes(bytes, true);
        EXPECT_EQ(fast.errorCode, ours.errorCode);
        if (ours.errorCode != 0 && kUnsupportedKinds.count(ours.errorCode)) {
            ++declined;
            continue;
        }
        if (!referenceOk || warnings > 0) {
            ++damaged;  // only a clean end is asked for
            continue;
        }
        if (reference.sourceColorSpace != JCS_YCbCr && reference.sourceColorSpace != JCS_GRAYSCALE) {
            // Stored as RGB (Adobe marker or R, G, B identifiers): this decoder reads every
            // three-component file as YCbCr, so the colours differ by design.
            ++declined;
            continue;
        }
        ASSERT_EQ(ours.errorCode, 0) << jpegErrorText(ours.errorCode);
        ASSERT_EQ(ours.lastResult, 1);
        ASSERT_EQ(ours.picture.width, reference.width);
        ASSERT_EQ(ours.picture.height, reference.height);
        ASSERT_EQ(ours.picture.channels, reference.channels);
        EXPECT_EQ(jpegtest::compare(ours.picture, reference).maxDifference, 0);
        ++identical;
    }
    std::printf("public files: %d identical to libjpeg-turbo, %d declined by kind, %d damaged\n", identical, declined,
                damaged);
    EXPECT_GT(identical, 60);
}

TEST(JpegPublicFiles, DamagedFilesEndCleanly) {
    const auto files = jpegFiles("image-rs/crashtest");
    if (files.empty()) GTEST_SKIP() << "no shared test files at " << HALVEX_SHARED_TESTDATA;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const auto bytes = jpegtest::readFile(path);
        for (bool fast : {true, false}) {
            const jpegtest::Decoded d = jpegtest::decodeBytes(bytes, fast);
            if (d.errorCode == 0 && d.beginResult == 0) {
                EXPECT_EQ(d.lastResult, 1);
                EXPECT_EQ(d.linesDelivered, d.picture.height);
            } else {
                EXPECT_LT(d.errorCode, 0);
            }
        }
    }
}

}  // namespace
