#pragma once
// Test pictures and JPEG files for the decoder's tests and benchmarks. Files are encoded at
// test time with libjpeg-turbo's compression API, and libjpeg-turbo decodes them as the
// reference. Header-only: the test and benchmark binaries both include it.

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/jpeg/jpeg_decoder.h"
#include "assets/jpeg/jpeg_stream.h"

namespace jpegtest {

// Pixels, rows top to bottom, 1 (grey) or 3 (RGB) bytes per pixel.
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<uint8_t> pixels;
    int sourceColorSpace = 0;  // libjpeg's J_COLOR_SPACE of the file, for reference decodes
    uint8_t at(int x, int y, int c) const { return pixels[(static_cast<size_t>(y) * width + x) * channels + c]; }
};

// A deterministic photo-like picture: soft gradients, a few hard edges, fine texture and
// a little noise, so every frequency band of the transform carries energy.
inline Picture makePicture(int width, int height, int channels, uint32_t seed = 1) {
    Picture p{width, height, channels, std::vector<uint8_t>(static_cast<size_t>(width) * height * channels)};
    uint32_t state = seed * 2654435761u + 12345u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const double noise = static_cast<double>(state >> 24) / 255.0 - 0.5;
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            const bool disc = (u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4) < 0.04;
            const bool stripe = static_cast<int>(u * 7 + v * 3) % 2 == 0;
            for (int c = 0; c < channels; ++c) {
                double value = 110 + 90 * std::sin(u * (3 + c) + v * 2) * std::cos(v * (2 + c) - u);
                value += 25 * std::sin((x + 2 * c) * 0.9) * std::sin(y * 0.7);
                if (disc) value = 230 - 60 * c;
                if (stripe && !disc) value -= 35;
                value += 12 * noise;
                p.pixels[(static_cast<size_t>(y) * width + x) * channels + c] =
                    static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
            }
        }
    }
    return p;
}

struct EncodeOptions {
    int quality = 85;
    int lumaH = 2;  // luma sampling; chroma stays 1x1
    int lumaV = 2;
    bool progressive = false;
    int restartInterval = 0;  // in MCUs
    bool optimize = false;
    bool sixteenBitTables = false;  // quantisation tables with entries above 255
};

namespace detail {

struct Failure {};

// libjpeg's fatal errors unwind to the calling helper, which cleans up and reports.
inline void throwOnError(j_common_ptr) { throw Failure{}; }

inline void quiet(j_common_ptr, int) {}

// Counts warnings (corrupt data that libjpeg decodes anyway).
inline void countWarnings(j_common_ptr common, int level) {
    if (level < 0) ++common->err->num_warnings;
}

}  // namespace detail

// Encodes a picture with libjpeg-turbo.
inline std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

inline std::vector<uint8_t> encode(const Picture& picture, const EncodeOptions& options = {}) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = detail::throwOnError;
    err.emit_message = detail::quiet;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_create_compress(&cinfo);
    try {
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = static_cast<JDIMENSION>(picture.width);
        cinfo.image_height = static_cast<JDIMENSION>(picture.height);
        cinfo.input_components = picture.channels;
        cinfo.in_color_space = picture.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, options.quality, TRUE);
        if (options.sixteenBitTables) {
            // Scaled far enough that entries pass 255, so the tables are written 16-bit.
            jpeg_set_quality(&cinfo, 10, FALSE);
        }
        if (picture.channels == 3) {
            cinfo.comp_info[0].h_samp_factor = options.lumaH;
            cinfo.comp_info[0].v_samp_factor = options.lumaV;
        }
        if (options.progressive) jpeg_simple_progression(&cinfo);
        cinfo.restart_interval = static_cast<unsigned>(options.restartInterval);
        cinfo.optimize_coding = options.optimize ? TRUE : FALSE;
        jpeg_start_compress(&cinfo, TRUE);
        const size_t rowBytes = static_cast<size_t>(picture.width) * picture.channels;
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(picture.pixels.data() + cinfo.next_scanline * rowBytes);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
    } catch (const detail::Failure&) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        throw std::runtime_error("libjpeg could not encode");
    }
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Decodes with libjpeg-turbo: the integer transform (or the fast one) and no fancy
// upsampling, which is what this decoder's exact path must reproduce byte for byte.
// warnings, when given, receives the number of warnings libjpeg gave about corrupt data.
inline Picture decodeReference(const std::vector<uint8_t>& file, J_DCT_METHOD method = JDCT_ISLOW,
                               long* warnings = nullptr) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = detail::throwOnError;
    err.emit_message = detail::countWarnings;
    jpeg_create_decompress(&cinfo);
    Picture picture;
    try {
        jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.dct_method = method;
        cinfo.do_fancy_upsampling = FALSE;
        cinfo.do_block_smoothing = FALSE;
        cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_start_decompress(&cinfo);
        picture.width = static_cast<int>(cinfo.output_width);
        picture.height = static_cast<int>(cinfo.output_height);
        picture.channels = cinfo.output_components;
        picture.sourceColorSpace = cinfo.jpeg_color_space;
        picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * picture.channels);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = picture.pixels.data() + static_cast<size_t>(cinfo.output_scanline) * picture.width * picture.channels;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
    } catch (const detail::Failure&) {
        jpeg_destroy_decompress(&cinfo);
        throw std::runtime_error("libjpeg could not decode");
    }
    if (warnings) *warnings = err.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    return picture;
}

// What this decoder made of a file.
struct Decoded {
    int constructionCode = 0;  // errorCode after construction
    int beginResult = 0;
    int errorCode = 0;      // errorCode at the end
    int lastResult = 0;     // what the last decode() returned
    int linesDelivered = 0;
    Picture picture;        // the delivered lines, RGB or grey
    std::vector<int> lineLengths;
    bool cutShort = false;  // the decoder ran past the end of the data
    JpegDataFaults faults;  // damaged data the decoder met
};

// Decodes through any stream: construct, begin, then decode() until it stops returning 0.
inline Decoded decodeStream(JpegStream& stream, bool fast, bool wideReader = true) {
    Decoded d;
    JpegDecoder decoder(&stream, fast);
    d.constructionCode = decoder.errorCode;
    decoder.allowWideReader = wideReader;
    d.beginResult = decoder.begin();
    if (d.beginResult == 0) {
        d.picture.width = decoder.width;
        d.picture.height = decoder.height;
        d.picture.channels = decoder.bytesPerPixel == 1 ? 1 : 3;
        for (;;) {
            const uint8_t* line = nullptr;
            int length = 0;
            d.lastResult = decoder.decode(line, length);
            if (d.lastResult != 0) break;
            ++d.linesDelivered;
            d.lineLengths.push_back(length);
            for (int x = 0; x < decoder.width; ++x) {
                for (int c = 0; c < d.picture.channels; ++c) d.picture.pixels.push_back(line[x * decoder.bytesPerPixel + c]);
            }
        }
    }
    d.errorCode = decoder.errorCode;
    d.cutShort = decoder.cutShort();
    d.faults = decoder.dataFaults();
    decoder.release();
    return d;
}

inline Decoded decodeBytes(const std::vector<uint8_t>& file, bool fast, bool wideReader = true) {
    JpegMemoryStream stream(file.data(), file.size());
    return decodeStream(stream, fast, wideReader);
}

// Peak signal-to-noise ratio in dB and the largest difference of two same-sized pictures.
struct Difference {
    int maxDifference = 0;
    double psnr = 0;
};

inline Difference compare(const Picture& a, const Picture& b) {
    Difference d;
    double squares = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        const int e = static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i]);
        squares += e * e;
        if (std::abs(e) > d.maxDifference) d.maxDifference = std::abs(e);
    }
    const double mse = squares / static_cast<double>(a.pixels.size());
    d.psnr = mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
    return d;
}

}  // namespace jpegtest
