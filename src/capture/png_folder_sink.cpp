#include "capture/png_folder_sink.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/output_files.h"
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
    sweepStaleTemporaries(folder);
    return true;
}

bool PngFolderSink::write(const uint8_t* rgb, long frameNumber, double, std::string& error) {
    char name[32];
    std::snprintf(name, sizeof name, "%06ld.png", frameNumber);
    return writePng(platform::utf8FromPath(platform::pathFromUtf8(folder_) / name), rgb, width_, height_, error);
}

bool PngFolderSink::finish(std::string&) { return true; }

namespace {

// Encodes rgb into file. False with errno's reason (as far as it tells) when a write fails.
bool encodePng(FILE* file, const uint8_t* rgb, int width, int height, std::string& reason) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        reason = "out of memory for the PNG encoder";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
    errno = 0;
    // libpng reports its errors by long jump; nothing with a destructor is created
    // between here and the end of the encoding.
    if (setjmp(png_jmpbuf(png))) {
        const int cause = errno;
        png_destroy_write_struct(&png, &info);
        reason = cause != 0 ? std::strerror(cause) : "the PNG encoder failed";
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
    return true;
}

}  // namespace

bool PngFolderSink::writePng(const std::string& path, const uint8_t* rgb, int width, int height,
                             std::string& error) {
    // Written beside the target and renamed over it when whole: a full disk or a kill
    // never leaves a cut picture under the frame's name.
    const std::filesystem::path target = platform::pathFromUtf8(path);
    std::string reason;
    const std::string temporary = makeTemporaryFile(target.parent_path(), ".png", reason);
    if (temporary.empty()) {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + " (" + std::strerror(errno) + ")";
        std::remove(temporary.c_str());
        return false;
    }
    bool ok = encodePng(file, rgb, width, height, reason);
    if (ok && std::fflush(file) != 0) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (ok && !commitTemporaryFile(temporary, path, true, reason)) ok = false;
    if (!ok) {
        std::remove(temporary.c_str());
        error = "cannot write " + path + " (" + reason + ")";
    }
    return ok;
}
