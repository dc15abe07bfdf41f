/*
 * Converts a raster to 8-bit RGB and feeds it row by row to libjpeg, which turns it into YCbCr
 * with the sampling, scan layout and restart interval the caller chose. Success is reported only
 * after the output has been flushed to the file.
 */
#include "jpeg_out.h"

#include <cstdio>
#include <vector>

#include <jpeglib.h>

bool writeJpeg(const std::string& path, const Raster& picture, const JpegEncoding& encoding) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes = toBytes(picture);

    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // The order matters from here: choosing the colour space resets the components' sampling
    // factors, so the caller's factors are written afterwards, and the progressive script is built
    // for the colour space already set.
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    jpeg_set_quality(&cinfo, encoding.quality, TRUE);
    cinfo.comp_info[0].h_samp_factor = encoding.lumaH;
    cinfo.comp_info[0].v_samp_factor = encoding.lumaV;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = encoding.optimiseHuffman ? TRUE : FALSE;
    cinfo.restart_interval = static_cast<unsigned int>(encoding.restartInterval);
    if (encoding.progressive) jpeg_simple_progression(&cinfo);

    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(picture.width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is not const, but the compressor only reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(bytes.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Flushing forces out what stdio still buffers, so a full disk shows up here; ferror catches
    // earlier failed writes.
    const bool ok = std::fflush(file) == 0 && !std::ferror(file);
    std::fclose(file);
    if (!ok) std::fprintf(stderr, "assetgen: error writing %s\n", path.c_str());
    return ok;
}
