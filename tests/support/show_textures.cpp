/*
 * Encodes procedural pictures as JPEG files. writeShowTextures makes the folder, then hands
 * writeTestJpeg a colour function for each picture: a tinted spot with rings for those in its
 * table, and a grain for the last. The first failure ends the run with its reason in error,
 * leaving the files already written in place.
 */
#include "support/show_textures.h"

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

bool writeTestJpeg(const std::string& path, int width, int height,
                   const std::function<void(int x, int y, uint8_t rgb[3])>& colour) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Must follow jpeg_set_defaults, which sets a quality of its own.
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        // The row buffer is reused, so colour has to set all three bytes or the pixel keeps values
        // from the line above.
        for (int x = 0; x < width; ++x) colour(x, y, &row[static_cast<size_t>(x) * 3]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return true;
}

namespace {

// Clamps before the cast, which would otherwise wrap: 300 gives 255, -4 gives 0 and 127.5 rounds
// to 128.
uint8_t byte(double v) { return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); }

}  // namespace

bool writeShowTextures(const std::string& folder, std::string& error) {
    const std::filesystem::path dir = std::filesystem::path(folder) / "textures";
    std::error_code ec;
    // An existing folder is no error, so the pictures can be written again over old ones.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir.string();
        return false;
    }
    struct Picture {
        const char* name;
        int size;
        double r, g, b;  // tint of a soft radial spot with rings
    };
    const Picture pictures[] = {
        {"envmap5ac.jpg", 64, 0.8, 0.9, 1.0}, {"leaf.jpg", 64, 0.3, 0.8, 0.2},   {"leafa.jpg", 64, 1, 1, 1},
        {"text.jpg", 64, 1.0, 1.0, 0.9},      {"kirrow.jpg", 64, 0.9, 0.5, 0.2}, {"vantrel.jpg", 64, 0.5, 0.9, 0.3},
        {"bemly.jpg", 64, 0.3, 0.5, 0.9},     {"blob41b.jpg", 64, 1, 1, 1},     {"lorb.jpg", 64, 1.0, 0.9, 0.8},
        {"round1.jpg", 64, 0.9, 0.8, 1.0},    {"512c.jpg", 512, 0.6, 0.6, 0.6},
    };
    for (const Picture& p : pictures) {
        const bool ok = writeTestJpeg((dir / p.name).string(), p.size, p.size, [&](int x, int y, uint8_t rgb[3]) {
            // Measured at pixel centres to keep the spot symmetric: at size 64, u runs from
            // -0.4922 to 0.4922.
            const double u = (x + 0.5) / p.size - 0.5;
            const double v = (y + 0.5) / p.size - 0.5;
            const double r = std::sqrt(u * u + v * v);
            // Fades to black at r = 0.5, so the corners stay black, while the rings scale it by
            // 0.5 to 1. At r = 0.25 that is 0.5 * 0.54 = 0.27, and a tint of 0.8 gives byte 55.
            const double spot = std::fmax(0.0, 1 - 2 * r) * (0.75 + 0.25 * std::cos(40 * r));
            rgb[0] = byte(255 * spot * p.r);
            rgb[1] = byte(255 * spot * p.g);
            rgb[2] = byte(255 * spot * p.b);
        });
        if (!ok) {
            error = "cannot write " + (dir / p.name).string();
            return false;
        }
    }
    const bool grain = writeTestJpeg((dir / "superfilm3.jpg").string(), 64, 64, [](int x, int y, uint8_t rgb[3]) {
        // At most 22 + 7 = 29, hence dark; pixel (1, 0) gives 14 + 1 = 15.
        const uint8_t v = static_cast<uint8_t>(((x * 37 + y * 91) % 23) + ((x ^ y) & 7));
        rgb[0] = rgb[1] = rgb[2] = v;
    });
    if (!grain) error = "cannot write the film grain";
    return grain;
}
