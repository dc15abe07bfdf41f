/*
 * Turns strings into coverage masks with a bold face that fontconfig locates and FreeType
 * rasterises. Opening yields an object that owns the FreeType library and face; rendering draws
 * the glyphs on an oversized canvas and crops it to the ink. Fitting renders repeatedly to find an
 * em size for a box, and the free functions at the end add a finished mask to a picture.
 */
#include "lettering.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

struct Lettering::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace {

// Returns an empty path when fontconfig does not load or finds no match. The match is the closest
// installed font, so the file may belong to another family than the one asked for.
std::string findBoldSansFile() {
    std::string path;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:bold"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to the matched pattern, so it is copied before that pattern is
            // destroyed.
            path = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return path;
}

}  // namespace

Lettering::Lettering(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The face goes first, since closing the library also releases the faces opened from it.
Lettering::~Lettering() {
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
}

std::unique_ptr<Lettering> Lettering::openBoldSans() {
    const std::string file = findBoldSansFile();
    if (file.empty()) {
        std::fprintf(stderr, "assetgen: fontconfig found no face for \"DejaVu Sans:bold\"\n");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) {
        std::fprintf(stderr, "assetgen: FreeType does not start\n");
        return nullptr;
    }
    if (FT_New_Face(impl->library, file.c_str(), 0, &impl->face) != 0) {
        std::fprintf(stderr, "assetgen: cannot open the face %s\n", file.c_str());
        // Impl has no destructor of its own and no Lettering exists yet to clean up, so the
        // library has to be closed here.
        FT_Done_FreeType(impl->library);
        impl->library = nullptr;
        return nullptr;
    }
    return std::unique_ptr<Lettering>(new Lettering(std::move(impl)));
}

TextMask Lettering::render(const std::string& text, float pixelSize, float xScale) const {
    FT_Face face = impl_->face;
    // FreeType takes sizes in 1/64 point; at 72 dpi a point is one pixel, so 20.5 pixels become
    // 1312.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64)), 72, 72);

    // A canvas generous enough for any glyph of the string; cropped to the ink afterwards.
    const int margin = static_cast<int>(std::ceil(pixelSize)) + 4;
    const int canvasW = static_cast<int>(std::ceil(pixelSize * xScale * (static_cast<float>(text.size()) + 1))) + 2 * margin;
    const int canvasH = static_cast<int>(std::ceil(pixelSize * 2)) + 2 * margin;
    // The baseline sits 1.2 em below the top margin, which leaves the rest of the canvas height
    // for descenders.
    const int baselineY = margin + static_cast<int>(std::ceil(pixelSize * 1.2f));
    std::vector<float> canvas(static_cast<size_t>(canvasW) * canvasH, 0.0f);

    FT_Matrix matrix;
    // The matrix is 16.16 fixed point: an xScale of 0.8 becomes 52429. Only x is stretched, so
    // glyph heights follow pixelSize alone.
    matrix.xx = static_cast<FT_Fixed>(std::lround(xScale * 65536.0f));
    matrix.xy = 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    double penX = margin;  // in pixels, subpixel accurate
    for (unsigned char ch : text) {
        // The pen position is split: the fraction shifts the outline before rasterising, the whole
        // part places the bitmap. A pen at 30.25 gives column 30 and a shift of 16/64 pixel, which
        // keeps the letter spacing even.
        const double whole = std::floor(penX);
        FT_Vector delta;
        delta.x = static_cast<FT_Pos>(std::lround((penX - whole) * 64.0));
        delta.y = 0;
        FT_Set_Transform(face, &matrix, &delta);
        // Each byte of the string is taken as one character code. A glyph that fails to load is
        // skipped without moving the pen.
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        const int left = static_cast<int>(whole) + slot->bitmap_left;
        const int top = baselineY - slot->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            for (unsigned col = 0; col < bm.width; ++col) {
                const int x = left + static_cast<int>(col);
                const int y = top + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= canvasW || y >= canvasH) continue;
                const float v = bm.buffer[row * static_cast<unsigned>(bm.pitch) + col] / 255.0f;
                float& dst = canvas[static_cast<size_t>(y) * canvasW + x];
                // Neighbouring glyph boxes can overlap, so coverage adds up but stops at 1: 0.7
                // and 0.6 give 1.
                dst = std::min(1.0f, dst + v);
            }
        }
        // FreeType has already applied the matrix to the advance, so multiplying by xScale here
        // would stretch the spacing twice.
        penX += slot->advance.x / 64.0;
    }

    // The bounds start inside out, so maxX stays at -1 if no pixel has ink; the empty mask
    // returned then has zero width and height.
    int minX = canvasW, minY = canvasH, maxX = -1, maxY = -1;
    for (int y = 0; y < canvasH; ++y) {
        for (int x = 0; x < canvasW; ++x) {
            if (canvas[static_cast<size_t>(y) * canvasW + x] > 0.0f) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    TextMask mask;
    if (maxX < 0) return mask;
    mask.width = maxX - minX + 1;
    mask.height = maxY - minY + 1;
    mask.baseline = baselineY - minY;
    mask.coverage.resize(static_cast<size_t>(mask.width) * mask.height);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            mask.coverage[static_cast<size_t>(y) * mask.width + x] =
                canvas[static_cast<size_t>(y + minY) * canvasW + (x + minX)];
        }
    }
    return mask;
}

// Scales the em by whichever side of the box is tighter. For a 200 x 50 box the first try is 50;
// if its ink measures 400 x 40, the factor is min(0.5, 1.25) and the next size is 25. Text without
// ink skips both loops, which also avoids dividing by zero, and returns boxH.
float Lettering::fitSize(const std::string& text, float boxW, float boxH, float xScale) const {
    float size = boxH;
    TextMask mask = render(text, size, xScale);
    // Ink size is nearly proportional to the em; a few corrections land within a pixel.
    for (int i = 0; i < 3 && mask.width > 0; ++i) {
        const float k = std::min(boxW / static_cast<float>(mask.width), boxH / static_cast<float>(mask.height));
        if (std::fabs(k - 1.0f) < 0.005f) break;
        size *= k;
        mask = render(text, size, xScale);
    }
    // Never leave it a pixel too large.
    while (mask.width > 0 && (static_cast<float>(mask.width) > boxW || static_cast<float>(mask.height) > boxH)) {
        // The corrections may stop up to half a percent off or after three rounds, so the size
        // shrinks by 2% steps until the ink is inside the box on both sides.
        size *= 0.98f;
        mask = render(text, size, xScale);
    }
    return size;
}

TextMask Lettering::fit(const std::string& text, float boxW, float boxH, float xScale) const {
    return render(text, fitSize(text, boxW, boxH, xScale), xScale);
}

void addMask(Raster& r, const TextMask& mask, int x, int y, Rgb colour) {
    for (int my = 0; my < mask.height; ++my) {
        for (int mx = 0; mx < mask.width; ++mx) {
            const float v = mask.at(mx, my);
            if (v > 0) addPixel(r, x + mx, y + my, colour * v, false);
        }
    }
}

// The corner is rounded to a whole pixel, so the mask is not resampled: a mask 31 wide centred on
// 100 starts at 85.
void addMaskCentred(Raster& r, const TextMask& mask, float cx, float cy, Rgb colour) {
    addMask(r, mask, static_cast<int>(std::lround(cx - mask.width * 0.5f)),
            static_cast<int>(std::lround(cy - mask.height * 0.5f)), colour);
}
