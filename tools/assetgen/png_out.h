#pragma once
// Writes a raster as an 8-bit RGB PNG (preview sheets only).

#include <string>

#include "raster.h"

bool writePng(const std::string& path, const Raster& picture);
