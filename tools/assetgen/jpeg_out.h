#pragma once
// Writes a picture as a three-component (YCbCr) JFIF file with libjpeg-turbo, in one of the
// encodings the show's decoder has to handle.

#include <string>

#include "raster.h"

struct JpegEncoding {
    int quality = 90;
    // Luma sampling factors; chroma is always 1x1. (2,2) = 4:2:0, (2,1) = 4:2:2,
    // (1,2) = 4:4:0, (1,1) = 4:4:4.
    int lumaH = 2;
    int lumaV = 2;
    bool progressive = false;
    // Restart interval in MCUs (0 = none).
    int restartInterval = 0;
    // Huffman tables computed for this picture instead of the standard ones.
    bool optimiseHuffman = false;
};

// Returns false (with a message on stderr) when the file cannot be written.
bool writeJpeg(const std::string& path, const Raster& picture, const JpegEncoding& encoding);
