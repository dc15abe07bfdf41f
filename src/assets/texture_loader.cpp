// The texture loaders of the render context: JPEG files into GL texture objects (or, once,
// into a pixel block), and empty textures for render targets. Every failure ends the program
// with exit status 1 and a message that names the file and the reason.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "assets/jpeg/jpeg_decoder.h"
#include "assets/jpeg/jpeg_stream.h"
#include "platform/message_box.h"
#include "render/draw/draw.h"
#include "render/render_context.h"

namespace {

constexpr double kLoadingHookValue = 0.1;
constexpr const char* kOpenCaption = "Jpg";
constexpr const char* kDecodeCaption = "Jpg !";

// Where line k of the picture and pixel x of the line go in the block.
enum class RowOrder {
    kBottomUp,    // GL's order: line k to row height - 1 - k
    kRotated180,  // also pixel x to column width - 1 - x
};

// A malloc'd block of tightly packed RGB rows.
struct RgbBlock {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;

    RgbBlock() = default;
    RgbBlock(const RgbBlock&) = delete;
    RgbBlock& operator=(const RgbBlock&) = delete;
    ~RgbBlock() { std::free(pixels); }
    unsigned char* take() {
        unsigned char* p = pixels;
        pixels = nullptr;
        return p;
    }
};

struct LoadFailure {
    const char* caption = nullptr;  // null: no failure
    std::string text;
};

// Reads one colour JPEG file into block. On failure fills failure and leaves nothing open
// or allocated behind. A decoding error at any stage counts: no line that decode() did not
// deliver is ever used.
void readColourJpeg(JpegFileStream& stream, const char* path, RowOrder order, RgbBlock& block, LoadFailure& failure) {
    stream.open(path);
    if (!stream.file) {
        const std::string reason = std::strerror(errno);
        // The full path shows which folder the show looked in; the usual cause is running it
        // from elsewhere than its data folder.
        std::error_code ec;
        const std::string where = std::filesystem::absolute(path, ec).string();
        failure = {kOpenCaption, (ec ? std::string(path) : where) + ": cannot open the file (" + reason +
                                     ")\nThe pictures are read from textures/ in the data folder; --data DIR names it."};
        return;
    }
    JpegDecoder decoder(&stream, true);
    auto decodeError = [&](int code) {
        failure = {kDecodeCaption, std::string(path) + ": error " + std::to_string(code) + " (" + jpegErrorText(code) + ")"};
    };
    if (decoder.errorCode != kJpegOk) {
        decodeError(decoder.errorCode);
    } else if (decoder.componentCount == 1) {
        failure = {kDecodeCaption, std::string(path) + ": greyscale JPEG; textures need a colour (three-component) file"};
    } else if (decoder.begin() != 0) {
        decodeError(decoder.errorCode);
    } else {
        const int width = decoder.width;
        const int height = decoder.height;
        block.pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * height * 3));
        block.width = width;
        block.height = height;
        if (!block.pixels) failure = {kDecodeCaption, std::string(path) + ": out of memory for its pixels"};
        for (int k = 0; k < height && !failure.caption; ++k) {
            const uint8_t* line = nullptr;
            int length = 0;
            if (decoder.decode(line, length) != 0) {
                decodeError(decoder.errorCode);
                break;
            }
            unsigned char* row = block.pixels + static_cast<size_t>(height - 1 - k) * width * 3;
            for (int x = 0; x < width; ++x) {
                unsigned char* out = order == RowOrder::kBottomUp ? row + 3 * x : row + 3 * (width - 1 - x);
                out[0] = line[4 * x];
                out[1] = line[4 * x + 1];
                out[2] = line[4 * x + 2];
            }
        }
    }
    // A cut or damaged file still gives a whole picture (its missing or damaged part filled
    // in as decoded); say which file, once.
    if (!failure.caption && decoder.cutShort()) {
        std::fprintf(stderr, "halvex3: %s: the file ends early; the missing part of the picture is filled in\n", path);
    } else if (!failure.caption && decoder.dataFaults().any()) {
        std::fprintf(stderr, "halvex3: %s: corrupt JPEG data (%s); the picture is used as decoded\n", path,
                     jpegDataFaultsText(decoder.dataFaults()).c_str());
    }
    decoder.release();
    stream.close();
    if (failure.caption) {
        std::free(block.take());
        block.width = block.height = 0;
    }
}

[[noreturn]] void endLoading(const LoadFailure& failure) {
    platform::showMessage(failure.text.c_str(), failure.caption, platform::MessageIcon::Information);
    std::exit(1);
}

draw::Name& slotEntry(RenderContext& context, int slot) {
    const long index = static_cast<long>(slot) + context.textureSlotBase;
    if (index < 0 || index >= kTextureSlotCount) {
        endLoading({kDecodeCaption, "texture slot " + std::to_string(slot) + " is outside the slot table"});
    }
    return context.textureSlots[index];
}

// GL reads rows of the given pixels tightly packed while this lives: RGB rows of odd widths
// are not multiples of 4 bytes, GL's default unpack alignment.
class TightUnpack {
public:
    TightUnpack() {
        previous_ = draw::getPixelStore(draw::PixelStore::UnpackAlignment);
        draw::pixelStore(draw::PixelStore::UnpackAlignment, 1);
    }
    TightUnpack(const TightUnpack&) = delete;
    TightUnpack& operator=(const TightUnpack&) = delete;
    ~TightUnpack() { draw::pixelStore(draw::PixelStore::UnpackAlignment, previous_); }

private:
    int previous_ = 4;
};

void createLinearTexture(draw::Name& entry) {
    draw::genTextures(1, &entry);
    draw::bindTexture(entry);
    draw::texParameter(draw::TexParam::MinFilter, draw::TexValue::Linear);
    draw::texParameter(draw::TexParam::MagFilter, draw::TexValue::Linear);
}

}  // namespace

void RenderContext::createEmptyTexture(int slot, int width, int height) {
    draw::Name& entry = slotEntry(*this, slot);
    createLinearTexture(entry);
    const TightUnpack tight;
    draw::texImage2D(draw::InternalFormat::Components3, width, height, draw::PixelFormat::Rgb, nullptr);
    void* black = std::calloc(static_cast<size_t>(width) * height, 3);
    draw::texImage2D(draw::InternalFormat::Components3, width, height, draw::PixelFormat::Rgb, black);
    std::free(black);
}

unsigned char* RenderContext::decodeJpegToPixels(const char* path, int& width, int& height) {
    JpegFileStream stream;
    RgbBlock block;
    LoadFailure failure;
    readColourJpeg(stream, path, RowOrder::kRotated180, block, failure);
    if (failure.caption) endLoading(failure);
    width = block.width;
    height = block.height;
    return block.take();
}

void RenderContext::loadJpegTexture(const char* path, int slot) {
    callLoadingHook(kLoadingHookValue);
    draw::Name& entry = slotEntry(*this, slot);
    JpegFileStream stream;
    RgbBlock block;
    LoadFailure failure;
    readColourJpeg(stream, path, RowOrder::kBottomUp, block, failure);
    if (failure.caption) endLoading(failure);
    createLinearTexture(entry);
    const TightUnpack tight;
    draw::texImage2D(draw::InternalFormat::Components3, block.width, block.height, draw::PixelFormat::Rgb,
                     block.pixels);
}

void RenderContext::loadJpegTextureWithAlpha(const char* colourPath, const char* alphaPath, int slot) {
    callLoadingHook(kLoadingHookValue);
    draw::Name& entry = slotEntry(*this, slot);
    JpegFileStream stream;
    RgbBlock colour;
    LoadFailure failure;
    readColourJpeg(stream, colourPath, RowOrder::kBottomUp, colour, failure);
    if (failure.caption) endLoading(failure);
    RgbBlock alpha;
    readColourJpeg(stream, alphaPath, RowOrder::kBottomUp, alpha, failure);
    if (!failure.caption && (alpha.width != colour.width || alpha.height != colour.height)) {
        failure = {kDecodeCaption, std::string(alphaPath) + ": alpha picture is " + std::to_string(alpha.width) + "x" +
                                       std::to_string(alpha.height) + ", but " + colourPath + " is " +
                                       std::to_string(colour.width) + "x" + std::to_string(colour.height)};
    }
    if (failure.caption) {
        std::free(colour.take());
        std::free(alpha.take());
        endLoading(failure);
    }
    const size_t pixels = static_cast<size_t>(alpha.width) * alpha.height;
    auto* rgba = static_cast<unsigned char*>(std::calloc(pixels, 4));
    if (!rgba) endLoading({kDecodeCaption, std::string(alphaPath) + ": out of memory for its pixels"});
    for (size_t i = 0; i < pixels; ++i) {
        rgba[4 * i] = colour.pixels[3 * i];
        rgba[4 * i + 1] = colour.pixels[3 * i + 1];
        rgba[4 * i + 2] = colour.pixels[3 * i + 2];
        rgba[4 * i + 3] = alpha.pixels[3 * i + 1];  // the green byte of the alpha picture
    }
    createLinearTexture(entry);
    {
        const TightUnpack tight;
        draw::texImage2D(draw::InternalFormat::Components4, alpha.width, alpha.height, draw::PixelFormat::Rgba, rgba);
    }
    std::free(rgba);
}
