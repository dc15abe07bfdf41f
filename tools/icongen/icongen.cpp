// icongen COLOUR.jpg ALPHA.jpg OUTPUT_FOLDER SIZE...
//
// Makes the program's menu icon from one of the show's own pictures: COLOUR (decoded with the
// show's JPEG decoder) with the grey picture ALPHA as its transparency, centred on a
// transparent square, written for every SIZE as OUTPUT_FOLDER/SIZExSIZE/apps/halvex3.png
// (the layout of a hicolor icon theme).
//
// Exit status: 0 done; 1 a picture cannot be read or an icon cannot be written; 2 bad usage.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "assets/jpeg/jpeg_decoder.h"
#include "assets/jpeg/jpeg_stream.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;             // 1 grey, 3 RGB, 4 RGBA
    std::vector<float> samples;   // rows from the top
};

bool readJpeg(const char* path, Picture& picture) {
    JpegFileStream stream;
    stream.open(path);
    if (!stream.file) return false;
    JpegDecoder decoder(&stream, false);
    if (decoder.errorCode != kJpegOk || decoder.begin() != 0) return false;
    picture.width = decoder.width;
    picture.height = decoder.height;
    picture.channels = decoder.bytesPerPixel == 1 ? 1 : 3;
    picture.samples.clear();
    for (int y = 0; y < decoder.height; ++y) {
        const uint8_t* line = nullptr;
        int length = 0;
        if (decoder.decode(line, length) != 0) return false;
        for (int x = 0; x < decoder.width; ++x)
            for (int c = 0; c < picture.channels; ++c) picture.samples.push_back(line[x * decoder.bytesPerPixel + c]);
    }
    decoder.release();
    return !decoder.cutShort();
}

// The colour picture with the alpha picture's grey as opacity, colours multiplied by it so
// that averaging pixels does not bleed the colour of transparent ones into the edge; centred
// on a transparent square as large as its longer side.
Picture squareWithAlpha(const Picture& colour, const Picture& alpha) {
    Picture square;
    const int side = std::max(colour.width, colour.height);
    square.width = square.height = side;
    square.channels = 4;
    square.samples.assign(static_cast<size_t>(side) * side * 4, 0.0f);
    const int left = (side - colour.width) / 2;
    const int top = (side - colour.height) / 2;
    for (int y = 0; y < colour.height; ++y)
        for (int x = 0; x < colour.width; ++x) {
            const float a = alpha.samples[(static_cast<size_t>(y) * alpha.width + x) * alpha.channels] / 255.0f;
            float* out = &square.samples[(static_cast<size_t>(y + top) * side + x + left) * 4];
            for (int c = 0; c < 3; ++c)
                out[c] = colour.samples[(static_cast<size_t>(y) * colour.width + x) * colour.channels + c] * a;
            out[3] = a * 255.0f;
        }
    return square;
}

// Each output pixel is the average of the source area it covers (fractions of pixels at its
// borders counted by their share): a sharp, alias-free reduction by any factor.
std::vector<std::vector<std::pair<int, float>>> areaWeights(int from, int to) {
    std::vector<std::vector<std::pair<int, float>>> weights(to);
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double begin = i * scale, end = (i + 1) * scale;
        for (int s = static_cast<int>(begin); s < from && s < end; ++s) {
            const double cover = std::min(end, s + 1.0) - std::max(begin, static_cast<double>(s));
            if (cover > 0) weights[i].push_back({s, static_cast<float>(cover / scale)});
        }
    }
    return weights;
}

Picture reduced(const Picture& square, int size) {
    const auto weights = areaWeights(square.width, size);
    Picture rows;  // reduced across, full height
    rows.width = size;
    rows.height = square.height;
    rows.channels = 4;
    rows.samples.assign(static_cast<size_t>(size) * square.height * 4, 0.0f);
    for (int y = 0; y < square.height; ++y)
        for (int x = 0; x < size; ++x)
            for (const auto& [s, w] : weights[x])
                for (int c = 0; c < 4; ++c)
                    rows.samples[(static_cast<size_t>(y) * size + x) * 4 + c] +=
                        w * square.samples[(static_cast<size_t>(y) * square.width + s) * 4 + c];
    Picture icon;
    icon.width = icon.height = size;
    icon.channels = 4;
    icon.samples.assign(static_cast<size_t>(size) * size * 4, 0.0f);
    for (int y = 0; y < size; ++y)
        for (const auto& [s, w] : weights[y])
            for (int x = 0; x < size * 4; ++x)
                icon.samples[static_cast<size_t>(y) * size * 4 + x] += w * rows.samples[static_cast<size_t>(s) * size * 4 + x];
    return icon;
}

// Straight (not premultiplied) 8-bit RGBA, as PNG stores it.
std::vector<png_byte> rgbaBytes(const Picture& icon) {
    std::vector<png_byte> bytes(icon.samples.size());
    for (size_t p = 0; p < bytes.size(); p += 4) {
        const float a = icon.samples[p + 3];
        for (int c = 0; c < 3; ++c) {
            const float straight = a > 0.0f ? icon.samples[p + c] * 255.0f / a : 0.0f;
            bytes[p + c] = static_cast<png_byte>(std::min(255.0f, straight) + 0.5f);
        }
        bytes[p + 3] = static_cast<png_byte>(std::min(255.0f, a) + 0.5f);
    }
    return bytes;
}

bool writePng(const std::filesystem::path& path, const Picture& icon) {
    FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    std::vector<png_byte> bytes = rgbaBytes(icon);
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, icon.width, icon.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < icon.height; ++y) png_write_row(png, &bytes[static_cast<size_t>(y) * icon.width * 4]);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: icongen COLOUR.jpg ALPHA.jpg OUTPUT_FOLDER SIZE...\n");
        return 2;
    }
    Picture colour, alpha;
    for (auto [path, picture] : {std::pair{argv[1], &colour}, std::pair{argv[2], &alpha}})
        if (!readJpeg(path, *picture)) {
            std::fprintf(stderr, "icongen: cannot decode %s\n", path);
            return 1;
        }
    if (alpha.width != colour.width || alpha.height != colour.height) {
        std::fprintf(stderr, "icongen: %s and %s differ in size\n", argv[1], argv[2]);
        return 1;
    }
    const Picture square = squareWithAlpha(colour, alpha);
    for (int i = 4; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > square.width) {
            std::fprintf(stderr, "icongen: %s is no icon size (1 to %d)\n", argv[i], square.width);
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[3]) / name / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec || !writePng(folder / "halvex3.png", reduced(square, size))) {
            std::fprintf(stderr, "icongen: cannot write %s\n", (folder / "halvex3.png").string().c_str());
            return 1;
        }
    }
    return 0;
}
