// Decode time of the show's JPEG decoder (fast and exact paths) against libjpeg-turbo (integer
// and fast transforms) and, when its header is installed, stb_image, on the same files:
// a 2048x2048 4:2:0 photo-like baseline file, the same progressive, and a 512x512 4:4:4 file.
// libjpeg-turbo is asked for what this decoder delivers: replicated chroma and 4-byte pixels.

#include <benchmark/benchmark.h>

#include "assets/jpeg_fixtures.h"

#if __has_include(<stb/stb_image.h>)
// Defined only when the header was found; it guards BM_StbImage below, so the bench also builds
// without stb.
#define HALVEX_BENCH_STB 1
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#endif

namespace {

// The values are both the benchmark arguments and the indices into benchFile's list, so they must
// keep the order of its push_back calls.
enum FileKind { kBaseline420 = 0, kProgressive420 = 1, kBaseline444 = 2 };

// The three files are encoded on the first call and kept until exit. Callers fetch their file
// before the timed loop, so encoding is never measured. kind must be 0 to 2.
const std::vector<uint8_t>& benchFile(int kind) {
    static const std::vector<std::vector<uint8_t>> files = [] {
        std::vector<std::vector<uint8_t>> made;
        const jpegtest::Picture big = jpegtest::makePicture(2048, 2048, 3, 2004);
        jpegtest::EncodeOptions o;
        o.quality = 85;
        made.push_back(jpegtest::encode(big, o));
        // The options are reused with this one change, so the second file holds the same picture
        // at the same quality.
        o.progressive = true;
        made.push_back(jpegtest::encode(big, o));
        jpegtest::EncodeOptions small;
        small.quality = 85;
        // Luma sampling factors of 1x1 leave chroma at full resolution, which makes this the 4:4:4
        // file.
        small.lumaH = small.lumaV = 1;
        made.push_back(jpegtest::encode(jpegtest::makePicture(512, 512, 3, 512), small));
        return made;
    }();
    return files[static_cast<size_t>(kind)];
}

void setCounters(benchmark::State& state, const std::vector<uint8_t>& file, int pixels) {
    // Items are pixels, so the reported rate is pixels per second and files of different size
    // compare directly: 4194304 per iteration at 2048x2048, 262144 at 512x512.
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["file_kB"] = static_cast<double>(file.size()) / 1024.0;
}

void decodeOurs(benchmark::State& state, bool fast) {
    const auto& file = benchFile(static_cast<int>(state.range(0)));
    int pixels = 0;
    for (auto _ : state) {
        // Stream and decoder are made anew in each iteration, so set-up and release count as they
        // do for libjpeg.
        JpegMemoryStream stream(file.data(), file.size());
        JpegDecoder decoder(&stream, fast);
        if (decoder.begin() != 0) {
            state.SkipWithError("decoder error");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        const uint8_t* line = nullptr;
        int length = 0;
        // One byte of each line goes into a sum handed to DoNotOptimize, so the decoded output
        // counts as used at next to no cost.
        uint32_t sum = 0;
        while (decoder.decode(line, length) == 0) sum += line[0];
        benchmark::DoNotOptimize(sum);
        pixels = decoder.width * decoder.height;
        decoder.release();
    }
    setCounters(state, file, pixels);
}

void decodeLibjpeg(benchmark::State& state, J_DCT_METHOD method) {
    const auto& file = benchFile(static_cast<int>(state.range(0)));
    int pixels = 0;
    std::vector<uint8_t> row;
    for (auto _ : state) {
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr err{};
        // The error manager must be in place before jpeg_create_decompress, which may already
        // report through it.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&cinfo, TRUE);
        // jpeg_read_header fills in default decompression settings, so these three are set after
        // it, and before jpeg_start_decompress, which acts on them.
        cinfo.dct_method = method;
        cinfo.do_fancy_upsampling = FALSE;
        cinfo.out_color_space = JCS_EXT_RGBX;
        jpeg_start_decompress(&cinfo);
        // output_width is known only once decompression has started. At 4 bytes per pixel a 2048
        // pixel row takes 8192 bytes; later iterations reuse the allocation.
        row.resize(static_cast<size_t>(cinfo.output_width) * 4);
        uint32_t sum = 0;
        // jpeg_read_scanlines advances output_scanline, which ends the loop.
        // jpeg_finish_decompress expects all rows to have been read by then.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&cinfo, rows, 1);
            sum += row[0];
        }
        benchmark::DoNotOptimize(sum);
        pixels = static_cast<int>(cinfo.output_width * cinfo.output_height);
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
    }
    setCounters(state, file, pixels);
}

void BM_JpegFast(benchmark::State& state) { decodeOurs(state, true); }
void BM_JpegExact(benchmark::State& state) { decodeOurs(state, false); }
void BM_LibjpegIfast(benchmark::State& state) { decodeLibjpeg(state, JDCT_IFAST); }
void BM_LibjpegIslow(benchmark::State& state) { decodeLibjpeg(state, JDCT_ISLOW); }

// Arguments: 0 = 2048x2048 4:2:0 baseline, 1 = the same progressive, 2 = 512x512 4:4:4.
BENCHMARK(BM_JpegFast)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegIfast)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegExact)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegIslow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

#if defined(HALVEX_BENCH_STB)
void BM_StbImage(benchmark::State& state) {
    const auto& file = benchFile(static_cast<int>(state.range(0)));
    int pixels = 0;
    for (auto _ : state) {
        int w = 0, h = 0, n = 0;
        // The last argument asks for 4 bytes per pixel, as the other decoders deliver; n receives
        // the file's own channel count. The whole image is allocated and freed within the timing.
        stbi_uc* image = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 4);
        benchmark::DoNotOptimize(image);
        stbi_image_free(image);
        pixels = w * h;
    }
    setCounters(state, file, pixels);
}
BENCHMARK(BM_StbImage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
