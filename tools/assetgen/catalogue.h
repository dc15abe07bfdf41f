#pragma once
// The twelve picture files the show loads, each with its drawing and its JPEG encoding.

#include <vector>

#include "jpeg_out.h"
#include "lettering.h"
#include "raster.h"

struct PictureAsset {
    const char* file;  // under textures/
    JpegEncoding encoding;
    Raster (*draw)(const Lettering& face);
};

const std::vector<PictureAsset>& pictureCatalogue();
