/*
 * Moves pictures between PNG files and plain 8-bit pixel arrays, and compares, shrinks, resizes
 * and crops them. Rows lie one after another without padding, so channel c of pixel (x, y) in an
 * RGB picture is at (y * width + x) * 3 + c. compareImages yields the figures; differenceImage
 * relies on its size check and uses the same per-pixel measure to paint where they come from. The
 * comparing and reshaping functions leave their inputs as they are.
 */
#include "support/rgb_image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "capture/png_folder_sink.h"

namespace {

// Any PNG as 8-bit samples in the simplified API's format (RGB or RGBA).
bool readPngAs(const std::string& path, png_uint_32 format, int& width, int& height, std::vector<uint8_t>& pixels,
               std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = "cannot read " + path + ": " + png.message;
        return false;
    }
    // Set between reading the header and decoding, the format makes libpng convert palette, grey
    // or 16-bit files. PNG_IMAGE_SIZE below depends on it too.
    png.format = format;
    width = static_cast<int>(png.width);
    height = static_cast<int>(png.height);
    pixels.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        error = "cannot decode " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

}  // namespace

bool readPngImage(const std::string& path, RgbImage& image, std::string& error) {
    return readPngAs(path, PNG_FORMAT_RGB, image.width, image.height, image.pixels, error);
}

bool readPngRgbaImage(const std::string& path, RgbaImage& image, std::string& error) {
    return readPngAs(path, PNG_FORMAT_RGBA, image.width, image.height, image.pixels, error);
}

bool writePngImage(const std::string& path, const RgbImage& image, std::string& error) {
    return PngFolderSink::writePng(path, image.pixels.data(), image.width, image.height, error);
}

namespace {

// Takes the largest of the three differences, not their sum: 10, 20 and 5 count as 20.
int largestChannelDifference(const uint8_t* a, const uint8_t* b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

}  // namespace

// Two pixels with differences (0, 40, -10) and (0, 0, 0) at tolerance 32 give largest 40,
// pixelsOver 1, shareOver 0.5, meanDifference 50 / 6 = 8.33 and meanSigned (0, 20, -5). A positive
// signed mean says that actual is brighter in that channel.
ImageDifference compareImages(const RgbImage& expected, const RgbImage& actual, int channelTolerance) {
    ImageDifference d;
    // Empty pictures count as not the same size, even against each other, which also keeps the
    // divisions below from dividing by zero.
    d.sameSize = expected.width == actual.width && expected.height == actual.height &&
                 expected.pixels.size() == actual.pixels.size() && !expected.pixels.empty();
    if (!d.sameSize) return d;
    double sum = 0.0;
    std::array<long long, 3> signedSum{};
    const size_t pixels = expected.pixels.size() / 3;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* a = &expected.pixels[i * 3];
        const uint8_t* b = &actual.pixels[i * 3];
        const int largest = largestChannelDifference(a, b);
        d.largest = std::max(d.largest, largest);
        if (largest > channelTolerance) ++d.pixelsOver;
        sum += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
        for (int c = 0; c < 3; ++c) signedSum[c] += b[c] - a[c];
    }
    d.shareOver = static_cast<double>(d.pixelsOver) / static_cast<double>(pixels);
    // This mean is taken over samples, three to a pixel, while the signed means below are per
    // channel and so divide by the number of pixels.
    d.meanDifference = sum / static_cast<double>(expected.pixels.size());
    for (int c = 0; c < 3; ++c) d.meanSigned[c] = static_cast<double>(signedSum[c]) / static_cast<double>(pixels);
    return d;
}

RgbImage differenceImage(const RgbImage& expected, const RgbImage& actual, int channelTolerance) {
    RgbImage out;
    out.width = expected.width;
    out.height = expected.height;
    out.pixels.assign(expected.pixels.size(), 0);
    // Pictures that cannot be compared give an all-black result in the expected size.
    if (compareImages(expected, actual, channelTolerance).sameSize == false) return out;
    for (size_t i = 0; i < expected.pixels.size() / 3; ++i) {
        const uint8_t* a = &expected.pixels[i * 3];
        const uint8_t* b = &actual.pixels[i * 3];
        uint8_t* o = &out.pixels[i * 3];
        // The sum over 12 is a quarter of the average brightness, so white (765) becomes 63 and
        // the coloured marks stand out from the dimmed picture.
        const int grey = (a[0] + a[1] + a[2]) / 12;
        const int largest = largestChannelDifference(a, b);
        o[0] = o[1] = o[2] = static_cast<uint8_t>(grey);
        if (largest > channelTolerance) {
            // A difference of 40 over the tolerance gives red 168; from 127 upwards red stays at
            // 255.
            o[0] = static_cast<uint8_t>(std::min(255, 128 + largest));
            o[1] = o[2] = 0;
        } else if (largest > 0) {
            // Differences within the tolerance only raise the blue over the grey: 5 gives 136, and
            // from 20 on it stays at 255.
            o[2] = static_cast<uint8_t>(std::min(255, 96 + 8 * largest));
        }
    }
    return out;
}

RgbImage reduceTwoByTwo(const RgbImage& big) {
    RgbImage small;
    // Halving drops the last column or row of an odd size: a width of 5 becomes 2.
    small.width = big.width / 2;
    small.height = big.height / 2;
    small.pixels.resize(static_cast<size_t>(small.width) * small.height * 3);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += big.pixels[(static_cast<size_t>(2 * y + dy) * big.width + 2 * x + dx) * 3 + c];
                // Adding 2 before dividing by 4 rounds to the nearest value, halves upwards: 10,
                // 11, 11 and 10 sum to 42 and give 11.
                small.pixels[(static_cast<size_t>(y) * small.width + x) * 3 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return small;
}

RgbImage resizeBilinear(const RgbImage& image, int width, int height) {
    RgbImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height * 3);
    // The source position of a pixel centre, clamped so the edge pixels repeat.
    auto source = [](int i, int to, int from, int& lo, int& hi, double& t) {
        // Going from 4 pixels to 2, index 0 lands on 0.5 * 4 / 2 - 0.5 = 0.5, halfway between
        // source pixels 0 and 1. Going from 2 to 4 it lands on -0.25 and is clamped to 0. from
        // must be at least 1, or the clamp's bounds would be reversed.
        const double at = std::clamp((i + 0.5) * from / to - 0.5, 0.0, from - 1.0);
        lo = static_cast<int>(at);
        // On the last source pixel lo + 1 would lie outside the picture, so hi stays on the same
        // pixel.
        hi = std::min(lo + 1, from - 1);
        t = at - lo;
    };
    for (int y = 0; y < height; ++y) {
        int y0, y1;
        double ty;
        source(y, height, image.height, y0, y1, ty);
        for (int x = 0; x < width; ++x) {
            int x0, x1;
            double tx;
            source(x, width, image.width, x0, x1, tx);
            auto at = [&](int px, int py, int c) {
                return static_cast<double>(image.pixels[(static_cast<size_t>(py) * image.width + px) * 3 + c]);
            };
            for (int c = 0; c < 3; ++c) {
                // Blends along x in the two nearest rows, then along y between the results. The
                // weights add up to 1, so the rounded value stays within 0 to 255.
                const double top = at(x0, y0, c) * (1 - tx) + at(x1, y0, c) * tx;
                const double bottom = at(x0, y1, c) * (1 - tx) + at(x1, y1, c) * tx;
                out.pixels[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    static_cast<uint8_t>(std::lround(top * (1 - ty) + bottom * ty));
            }
        }
    }
    return out;
}

// The rectangle must lie wholly inside the image, since nothing is clipped: rows are copied
// straight from the computed offset, and an x range past the edge would run on into the next row.
RgbImage crop(const RgbImage& image, int x0, int y0, int width, int height) {
    RgbImage part;
    part.width = width;
    part.height = height;
    for (int y = y0; y < y0 + height; ++y) {
        const auto row = image.pixels.begin() + (static_cast<long>(y) * image.width + x0) * 3;
        part.pixels.insert(part.pixels.end(), row, row + static_cast<long>(width) * 3);
    }
    return part;
}
