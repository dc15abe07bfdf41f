#pragma once
// Text for the pictures: a bold sans face found through fontconfig ("DejaVu Sans:bold"),
// rendered with FreeType into coverage masks that are then fitted and placed on a raster.

#include <memory>
#include <string>
#include <vector>

#include "raster.h"

// Antialiased ink coverage (0..1) of one rendered string, cropped to its ink.
struct TextMask {
    int width = 0;
    int height = 0;
    // Rows from the top of the ink box down to the baseline (the rest hangs below it).
    int baseline = 0;
    std::vector<float> coverage;

    float at(int x, int y) const { return coverage[static_cast<size_t>(y) * width + x]; }
};

class Lettering {
public:
    // Finds and opens the face; returns null (with a message on stderr) when there is none.
    static std::unique_ptr<Lettering> openBoldSans();
    ~Lettering();
    Lettering(const Lettering&) = delete;
    Lettering& operator=(const Lettering&) = delete;

    // Renders text with an em of pixelSize pixels, stretched horizontally by xScale.
    TextMask render(const std::string& text, float pixelSize, float xScale) const;

    // Renders text as large as fits into a box of boxW x boxH pixels (ink box), keeping the
    // horizontal stretch xScale.
    TextMask fit(const std::string& text, float boxW, float boxH, float xScale) const;
    // The em size that fit() uses.
    float fitSize(const std::string& text, float boxW, float boxH, float xScale) const;

private:
    struct Impl;
    explicit Lettering(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Adds the mask's coverage times colour with its ink box's top-left corner at (x, y).
void addMask(Raster& r, const TextMask& mask, int x, int y, Rgb colour);

// Adds the mask centred on (cx, cy) by its ink box.
void addMaskCentred(Raster& r, const TextMask& mask, float cx, float cy, Rgb colour);
