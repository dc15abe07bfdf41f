#pragma once
// Reads a JPEG file back with libjpeg-turbo (for the preview sheet, which shows the files as
// they were written, compression and all).

#include <optional>
#include <string>

#include "raster.h"

std::optional<Raster> readJpeg(const std::string& path);
