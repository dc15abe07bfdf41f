#include "capture/png_folder_sink.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/text_encoding.h"

bool PngFolderSink::open(int width, int height, std::string& error) {
    width_ = width;
    height_ = height;
    std::error_code ec;
    const std::filesystem::path folder = platform::pathFromUtf8(folder_);
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        error = "cannot create the folder " + folder_ + (ec ? " (" + ec.message() + ")" : "");
        return false;
    }
    return true;
}

bool PngFolderSink::write(const uint8_t* rgb, long frameNumber, double, std::string& error) {
    char name[32];
    std::snprintf(name, sizeof name, "%06ld.png", frameNumber);
    return writePng(platform::utf8FromPath(platform::pathFromUtf8(folder_) / name), rgb, width_, height_, error);
}

bool PngFolderSink::finish(std::string&) { return true; }

bool PngFolderSink::writePng(const std::string& path, const uint8_t* rgb, int width, int height,
                             std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        error = "out of memory for the PNG encoder";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
    // libpng reports its errors by long jump; nothing with a destructor is created
    // between here and the end of the encoding.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        error = "cannot encode " + path;
        return false;
    }
    png_init_io(png, file);
    // Frames are many and large: fast deflate and no row filters.
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        error = "cannot finish " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}
