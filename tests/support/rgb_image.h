#pragma once
// 8-bit RGB pictures read from and written to PNG files, and how two of them differ.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows from the top, three bytes per pixel
};

// Any PNG (grey, palette, alpha, 16-bit) as 8-bit RGB; false with the reason.
bool readPngImage(const std::string& path, RgbImage& image, std::string& error);

// Any PNG as 8-bit RGBA with straight (not premultiplied) alpha; false with the reason.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows from the top, four bytes per pixel
};
bool readPngRgbaImage(const std::string& path, RgbaImage& image, std::string& error);

bool writePngImage(const std::string& path, const RgbImage& image, std::string& error);

struct ImageDifference {
    bool sameSize = false;
    int largest = 0;           // the largest difference of one channel, 0..255
    long pixelsOver = 0;       // pixels with a channel differing by more than the tolerance
    double shareOver = 0.0;    // pixelsOver / all pixels
    double meanDifference = 0; // mean absolute difference over all channels
    std::array<double, 3> meanSigned{};  // mean of actual - expected per channel (R, G, B)
};

// Per pixel, the largest channel difference is compared with channelTolerance.
ImageDifference compareImages(const RgbImage& expected, const RgbImage& actual, int channelTolerance);

// A picture for a person: the expected picture dimmed to a quarter in grey, pixels beyond the
// tolerance in red (brighter for larger differences), smaller differences in blue.
RgbImage differenceImage(const RgbImage& expected, const RgbImage& actual, int channelTolerance);

// Each 2x2 block averaged, rounded to nearest: the reduction a person would make.
RgbImage reduceTwoByTwo(const RgbImage& big);

// Resized by bilinear interpolation between pixel centres (edges repeat), rounded to nearest.
RgbImage resizeBilinear(const RgbImage& image, int width, int height);

RgbImage crop(const RgbImage& image, int x0, int y0, int width, int height);
