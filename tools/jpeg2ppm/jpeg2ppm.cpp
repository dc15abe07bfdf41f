// jpeg2ppm [--exact] INPUT OUTPUT
//
// Decodes INPUT with the show's JPEG decoder (the fast path, or the exact one with --exact)
// and writes OUTPUT as binary PPM (P6) for colour or PGM (P5) for greyscale, rows top to
// bottom as the decoder delivers them.
//
// Exit status: 0 done; 1 the decoder reported an error (one line on stderr with its code, no
// OUTPUT written); 2 anything else (bad usage, INPUT cannot be opened, OUTPUT cannot be
// written).

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/jpeg/jpeg_decoder.h"
#include "assets/jpeg/jpeg_stream.h"

namespace {

constexpr int kDecodeFailed = 1;
constexpr int kOtherFailure = 2;

int usage() {
    std::fprintf(stderr, "usage: jpeg2ppm [--exact] INPUT OUTPUT\n");
    return kOtherFailure;
}

int decoderError(const char* input, int code) {
    std::fprintf(stderr, "jpeg2ppm: %s: error %d (%s)\n", input, code, jpegErrorText(code));
    return kDecodeFailed;
}

// Writes the whole file or nothing: a failed write removes what was written.
bool writeNetpbm(const char* path, bool grey, int width, int height, const std::vector<uint8_t>& pixels) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    bool ok = std::fprintf(out, "%s\n%d %d\n255\n", grey ? "P5" : "P6", width, height) > 0;
    ok = ok && std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok) std::remove(path);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    bool exact = false;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exact") == 0) {
            exact = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return usage();
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.size() != 2) return usage();
    const char* input = paths[0];
    const char* output = paths[1];

    JpegFileStream stream;
    stream.open(input);
    if (!stream.file) {
        std::fprintf(stderr, "jpeg2ppm: %s: cannot open (%s)\n", input, std::strerror(errno));
        return kOtherFailure;
    }
    JpegDecoder decoder(&stream, !exact);
    if (decoder.errorCode != kJpegOk) return decoderError(input, decoder.errorCode);
    if (decoder.begin() != 0) return decoderError(input, decoder.errorCode);

    // The whole picture is decoded before OUTPUT is touched, so an error leaves no file.
    const bool grey = decoder.bytesPerPixel == 1;
    const int channels = grey ? 1 : 3;
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(decoder.width) * decoder.height * channels);
    for (int y = 0; y < decoder.height; ++y) {
        const uint8_t* line = nullptr;
        int length = 0;
        if (decoder.decode(line, length) != 0) return decoderError(input, decoder.errorCode);
        for (int x = 0; x < decoder.width; ++x) {
            pixels.insert(pixels.end(), line + x * decoder.bytesPerPixel, line + x * decoder.bytesPerPixel + channels);
        }
    }
    const int width = decoder.width;
    const int height = decoder.height;
    decoder.release();
    stream.close();

    if (!writeNetpbm(output, grey, width, height, pixels)) {
        std::fprintf(stderr, "jpeg2ppm: %s: cannot write (%s)\n", output, std::strerror(errno));
        return kOtherFailure;
    }
    return 0;
}
