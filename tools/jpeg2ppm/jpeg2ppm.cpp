// jpeg2ppm [--exact] INPUT OUTPUT
//
// Decodes INPUT with the show's JPEG decoder (the fast path, or the exact one with --exact)
// and writes OUTPUT as binary PPM (P6) for colour or PGM (P5) for greyscale, rows top to
// bottom as the decoder delivers them.
//
// OUTPUT is written under a temporary name in its folder and renamed over OUTPUT only when
// complete, so a failed decode or write never removes or changes a file that is already
// there. OUTPUT must be a regular file or not exist yet; a symbolic link is followed and its
// target replaced.
//
// Exit status: 0 done (also for a file that ends early or holds damaged data: the decoder fills
// in the rest or decodes it as it stands, and a line on stderr says so); 1 the decoder reported an error (one line on stderr with its code,
// OUTPUT left as it was); 2 anything else (bad usage, INPUT cannot be opened, OUTPUT is not a
// regular file or cannot be written).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// Where OUTPUT really is: a symbolic link is followed, so the link stays and its target is
// replaced. Empty with the reason when OUTPUT is something other than a regular file.
std::string outputTarget(const char* path, std::string& reason) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = path;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        target = fs::weakly_canonical(target, ec);
        if (ec) {
            reason = ec.message();
            return {};
        }
    }
    const fs::file_status status = fs::status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        reason = "not a regular file";
        return {};
    }
    return target.string();
}

// Writes the whole file or nothing: the picture goes to a temporary file beside the target,
// which takes the target's name only once every byte is written and the file is closed.
// On failure only that temporary file is removed.
bool writeNetpbm(const std::string& target, bool grey, int width, int height, const std::vector<uint8_t>& pixels,
                 std::string& reason) {
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    std::string name = ((folder.empty() ? std::filesystem::path(".") : folder) / ".jpeg2ppm-XXXXXX").string();
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        reason = std::strerror(errno);
        close(fd);
        unlink(name.c_str());
        return false;
    }
    errno = 0;
    bool ok = std::fprintf(out, "%s\n%d %d\n255\n", grey ? "P5" : "P6", width, height) > 0;
    ok = ok && std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    ok = ok && std::fflush(out) == 0;
    int cause = errno;
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (ok && std::rename(name.c_str(), target.c_str()) != 0) {
        ok = false;
        cause = errno;
    }
    if (!ok) {
        unlink(name.c_str());
        reason = std::strerror(cause ? cause : EIO);
    }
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
    std::string reason;
    const std::string target = outputTarget(output, reason);
    if (target.empty()) {
        std::fprintf(stderr, "jpeg2ppm: %s: cannot write (%s)\n", output, reason.c_str());
        return kOtherFailure;
    }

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
    if (decoder.cutShort()) {
        std::fprintf(stderr, "jpeg2ppm: %s: the file ends early; the missing part of the picture is filled in\n", input);
    } else if (decoder.dataFaults().any()) {
        std::fprintf(stderr, "jpeg2ppm: %s: corrupt JPEG data (%s); the picture is written as decoded\n", input,
                     jpegDataFaultsText(decoder.dataFaults()).c_str());
    }
    decoder.release();
    stream.close();

    if (!writeNetpbm(target, grey, width, height, pixels, reason)) {
        std::fprintf(stderr, "jpeg2ppm: %s: cannot write (%s)\n", output, reason.c_str());
        return kOtherFailure;
    }
    return 0;
}
