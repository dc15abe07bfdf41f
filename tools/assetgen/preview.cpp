/*
 * Builds two PNG sheets for checking the assets by eye. The contact sheet reads the finished JPEG
 * files back and scales them into a captioned grid. The spectrogram analyses the mono mix in
 * columns of a tenth of a second, paints frequency content as it goes, and collects two curves
 * that are drawn in a strip below. Guides and time marks come last so that they lie over the
 * picture. Small clipped drawing helpers serve both sheets.
 */
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

#include "catalogue.h"
#include "fft.h"
#include "jpeg_in.h"
#include "png_out.h"
#include "score.h"

namespace {

constexpr float kPi = 3.14159265f;

// The loop bounds are cut to the raster, so a rectangle may hang over an edge or miss it
// altogether.
void fillRect(Raster& r, int x0, int y0, int w, int h, Rgb c) {
    for (int y = std::max(0, y0); y < std::min(r.height, y0 + h); ++y) {
        for (int x = std::max(0, x0); x < std::min(r.width, x0 + w); ++x) r.at(x, y) = c;
    }
}

// Pixels outside the raster are dropped, which lets labels and time marks run past the edge.
void blendPixel(Raster& r, int x, int y, Rgb c, float alpha) {
    if (x < 0 || y < 0 || x >= r.width || y >= r.height) return;
    r.at(x, y) = mix(r.at(x, y), c, alpha);
}

// x and y give the top left corner of the rendered mask, whose values serve as the blend strength.
void label(Raster& r, const Lettering& face, const std::string& text, int x, int y, float size, Rgb colour) {
    const TextMask mask = face.render(text, size, 1.0f);
    for (int my = 0; my < mask.height; ++my) {
        for (int mx = 0; mx < mask.width; ++mx) {
            blendPixel(r, x + mx, y + my, colour, mask.at(mx, my));
        }
    }
}

// Copies src scaled to fit a box of boxW x boxH at (x0, y0), centred, bilinear.
void placeScaled(Raster& sheet, const Raster& src, int x0, int y0, int boxW, int boxH) {
    // The smaller ratio makes the whole picture fit. A 512x256 source in a 256x256 box gets k =
    // 0.5, becomes 256x128 and sits 64 pixels down.
    const float k = std::min(static_cast<float>(boxW) / src.width, static_cast<float>(boxH) / src.height);
    const int w = static_cast<int>(src.width * k);
    const int h = static_cast<int>(src.height * k);
    const int ox = x0 + (boxW - w) / 2;
    const int oy = y0 + (boxH - h) / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Maps the centre of the target pixel back into the source. The write is not clipped,
            // so the box must lie inside the sheet.
            sheet.at(ox + x, oy + y) = sample(src, (static_cast<float>(x) + 0.5f) / k, (static_cast<float>(y) + 0.5f) / k);
        }
    }
}

Rgb heat(float v) {
    // black -> blue -> magenta -> orange -> yellow -> white
    static const Rgb stops[] = {{0, 0, 0}, {0.05f, 0.05f, 0.45f}, {0.55f, 0.1f, 0.55f},
                                {0.95f, 0.45f, 0.1f}, {1.0f, 0.9f, 0.2f}, {1, 1, 1}};
    // Five spans join the six colours. v = 0.5 gives x = 2.5, halfway from magenta to orange. At v
    // = 1 the index is held at 4 with fraction 1, which gives white without reading past the last
    // stop.
    const float x = std::clamp(v, 0.0f, 1.0f) * 5.0f;
    const int i = std::min(4, static_cast<int>(x));
    return mix(stops[i], stops[i + 1], x - static_cast<float>(i));
}

}  // namespace

bool writeContactSheet(const std::string& texturesDir, const std::string& outPath, const Lettering& face) {
    constexpr int kCell = 280;
    constexpr int kBox = 256;
    constexpr int kColumns = 5;
    const auto& catalogue = pictureCatalogue();
    const int cells = static_cast<int>(catalogue.size()) + 1;  // + the leaf cut out
    // Rounds up: 12 cells in 5 columns need 3 rows.
    const int rows = (cells + kColumns - 1) / kColumns;
    Raster sheet(kColumns * kCell, rows * (kCell + 24), Rgb{0.3f, 0.3f, 0.32f});

    std::optional<Raster> leaf, leafMask;
    int index = 0;
    auto cellOrigin = [&](int i, int& x, int& y) {
        // A cell has a margin of 12 pixels around the box and 24 extra rows that make space for
        // the caption. Cell 7 is column 2, row 1, so its box starts at x = 572, y = 316.
        x = (i % kColumns) * kCell + (kCell - kBox) / 2;
        y = (i / kColumns) * (kCell + 24) + 12;
    };
    for (const PictureAsset& asset : catalogue) {
        // Reading the written file back shows the picture with its JPEG losses. One unreadable
        // file abandons the whole sheet.
        const std::optional<Raster> picture = readJpeg(texturesDir + "/" + asset.file);
        if (!picture) {
            std::fprintf(stderr, "assetgen: cannot read back %s\n", asset.file);
            return false;
        }
        // Both leaf pictures are kept for the extra cell, so their order in the catalogue does not
        // matter.
        if (std::string(asset.file) == "leaf.jpg") leaf = picture;
        if (std::string(asset.file) == "leafa.jpg") leafMask = picture;
        int x, y;
        cellOrigin(index++, x, y);
        placeScaled(sheet, *picture, x, y, kBox, kBox);
        char caption[96];
        std::snprintf(caption, sizeof caption, "%s  %dx%d", asset.file, picture->width, picture->height);
        label(sheet, face, caption, x, y + kBox + 4, 13, Rgb{1, 1, 1});
    }
    if (leaf && leafMask) {
        // The leaf as the show draws it: alpha-tested at 0.5 over a backdrop.
        Raster cut(leaf->width, leaf->height);
        for (int y = 0; y < cut.height; ++y) {
            for (int x = 0; x < cut.width; ++x) {
                const bool checker = ((x / 16) + (y / 16)) % 2 == 0;
                const Rgb back = checker ? Rgb{0.55f, 0.6f, 0.75f} : Rgb{0.45f, 0.5f, 0.65f};
                // The mask is read at the leaf's own pixel positions without scaling, so it must
                // be at least as large as the leaf.
                cut.at(x, y) = leafMask->at(x, y).g >= 0.5f ? leaf->at(x, y) : back;
            }
        }
        int x, y;
        // After the loop index equals the number of pictures, which is the cell reserved at the
        // end.
        cellOrigin(index, x, y);
        placeScaled(sheet, cut, x, y, kBox, kBox);
        label(sheet, face, "leaf cut out by leafa (alpha 0.5)", x, y + kBox + 4, 13, Rgb{1, 1, 1});
    }
    return writePng(outPath, sheet);
}

bool writeSpectrogram(const StereoBuffer& audio, const std::string& outPath, const Lettering& face) {
    constexpr int kPerSecond = 10;
    constexpr int kLeft = 60;
    constexpr int kSpecH = 360;
    constexpr int kStripH = 140;
    constexpr int kAxisH = 24;
    constexpr size_t kFft = 4096;
    constexpr float kLowHz = 30.0f;
    constexpr float kHighHz = 16000.0f;
    const double seconds = static_cast<double>(audio.frames()) / kSampleRate;
    // One pixel column per tenth of a second; a remainder shorter than that is not drawn.
    const int columns = static_cast<int>(seconds * kPerSecond);
    Raster r(kLeft + columns + 10, kSpecH + kStripH + kAxisH + 8, Rgb{0.08f, 0.08f, 0.09f});

    std::vector<float> mono(audio.frames());
    for (size_t n = 0; n < audio.frames(); ++n) mono[n] = 0.5f * (audio.left[n] + audio.right[n]);

    std::vector<float> hann(kFft), hannShow(1024);
    for (size_t i = 0; i < kFft; ++i) hann[i] = 0.5f - 0.5f * std::cos(2 * kPi * i / kFft);
    for (size_t i = 0; i < 1024; ++i) hannShow[i] = 0.5f - 0.5f * std::cos(2 * kPi * i / 1024);
    std::vector<std::complex<float>> buf;
    std::vector<float> loudness(columns), displacement(columns);
    // The show picks one random spectrum bin in 40..80 for each of its 400 rows.
    uint32_t pickState = 12345;
    std::vector<int> picks(400);
    for (int& p : picks) {
        // The fixed start value gives the same picks on each run. The shift skips the lowest bits,
        // which repeat quickly in this kind of generator, and the remainder 0..40 moves the result
        // to 40..80.
        pickState = pickState * 1664525u + 1013904223u;
        p = 40 + static_cast<int>((pickState >> 8) % 41);
    }

    for (int c = 0; c < columns; ++c) {
        const double t = (c + 0.5) / kPerSecond;
        const long centre = static_cast<long>(t * kSampleRate);
        buf.assign(kFft, {0.0f, 0.0f});
        for (size_t i = 0; i < kFft; ++i) {
            // The window is centred on the middle of the column; positions outside the track stay
            // zero.
            const long n = centre - static_cast<long>(kFft / 2) + static_cast<long>(i);
            if (n >= 0 && n < static_cast<long>(mono.size())) buf[i] = {mono[static_cast<size_t>(n)] * hann[i], 0.0f};
        }
        fft(buf);
        for (int y = 0; y < kSpecH; ++y) {
            // Rows are spaced evenly in log frequency from just under 16 kHz at the top to just
            // over 30 Hz at the bottom, so the middle row lies near 690 Hz.
            const float f = kLowHz * std::pow(kHighHz / kLowHz, 1.0f - (static_cast<float>(y) + 0.5f) / kSpecH);
            const float bin = f * kFft / kSampleRate;
            // The cap keeps b + 1 inside the lower half of the transform. The fraction w then
            // blends the two neighbouring bins, which smooths the low rows where many share a bin.
            const size_t b = std::min(kFft / 2 - 2, static_cast<size_t>(bin));
            const float w = bin - static_cast<float>(b);
            // A Hann window halves the average level and a real sine splits between two mirrored
            // bins, so a full-scale sine peaks at a quarter of the transform size; the factor
            // brings it back to 1.
            const float mag = (std::abs(buf[b]) * (1 - w) + std::abs(buf[b + 1]) * w) * 4.0f / kFft;
            const float db = 20.0f * std::log10(mag + 1e-9f);
            // Maps -90..0 dB to the colour scale, so -45 dB lands in the middle. The small term in
            // the logarithm keeps silence finite.
            r.at(kLeft + c, 4 + y) = heat((db + 90.0f) / 90.0f);
        }

        // Loudness over the 100 ms of this column.
        double sum = 0;
        const size_t from = static_cast<size_t>(c) * kSampleRate / kPerSecond;
        const size_t to = std::min(mono.size(), from + kSampleRate / kPerSecond);
        for (size_t n = from; n < to; ++n) sum += static_cast<double>(mono[n]) * mono[n];
        // The sum holds squares, so 10 times the logarithm gives RMS in dB. The added 1e-12 puts
        // silence at -120 dB.
        loudness[c] = static_cast<float>(10.0 * std::log10(sum / std::max<size_t>(1, to - from) + 1e-12));

        // The show's spectrum: 1024 samples up to the position, Hann, full-scale sine = 1.
        buf.assign(1024, {0.0f, 0.0f});
        for (size_t i = 0; i < 1024; ++i) {
            // This window ends at the centre instead of surrounding it. Only the start needs a
            // test: centre is the middle of a complete column, so the end stays inside the track.
            const long n = centre - 1024 + static_cast<long>(i);
            if (n >= 0) buf[i] = {mono[static_cast<size_t>(n)] * hannShow[i], 0.0f};
        }
        fft(buf);
        float spectrum[512];
        for (int k = 0; k < 512; ++k) spectrum[k] = std::min(1.0f, std::abs(buf[static_cast<size_t>(k)]) * 4.0f / 1024.0f);
        double d = 0;
        for (int i = 0; i < 400; ++i) {
            // Neighbouring rows share a low bin in groups of 19, so 400 rows use bins 0..21.
            const float a = 0.28f * spectrum[i / 19] + 0.14f * spectrum[picks[static_cast<size_t>(i)]];
            // The strength enters cubed, so doubling it gives eight times the shift, and the
            // factor i makes it grow from zero at row 0.
            d += 10000.0 * a * a * a * 0.0025 * i * 0.25;
        }
        // Mean sideways shift over the rows, as a fraction of the 800-pixel picture.
        displacement[c] = static_cast<float>(d / 400.0 / 0.78125);
    }

    // Frequency guides.
    for (float f : {50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f}) {
        // The inverse of the row-to-frequency formula above, so the two must change together. 1000
        // Hz gives 158 rows down plus the top margin of 4, y = 162.
        const int y = 4 + static_cast<int>((1.0f - std::log(f / kLowHz) / std::log(kHighHz / kLowHz)) * kSpecH);
        for (int x = kLeft; x < kLeft + columns; x += 4) blendPixel(r, x, y, Rgb{1, 1, 1}, 0.35f);
        char text[16];
        std::snprintf(text, sizeof text, f >= 1000 ? "%.0fk" : "%.0f", static_cast<double>(f >= 1000 ? f / 1000 : f));
        label(r, face, text, 6, y - 6, 11, Rgb{0.8f, 0.8f, 0.8f});
    }

    // The strip: loudness (green, -40..0 dB) and displacement (orange, 0..0.25 of the width).
    const int stripTop = kSpecH + 8;
    // The background has to come first, because addLine adds its colour to what is already there.
    fillRect(r, kLeft, stripTop, columns, kStripH, Rgb{0.02f, 0.02f, 0.03f});
    for (int c = 0; c + 1 < columns; ++c) {
        // Values outside the scale stick to the strip's edge; -20 dB falls halfway up.
        auto yOfLoud = [&](float db) { return stripTop + kStripH - 1 - static_cast<int>(std::clamp((db + 40.0f) / 40.0f, 0.0f, 1.0f) * (kStripH - 1)); };
        auto yOfDisp = [&](float d) { return stripTop + kStripH - 1 - static_cast<int>(std::clamp(d / 0.25f, 0.0f, 1.0f) * (kStripH - 1)); };
        addLine(r, kLeft + c + 0.5f, yOfLoud(loudness[c]) + 0.5f, kLeft + c + 1.5f, yOfLoud(loudness[c + 1]) + 0.5f,
                Rgb{0.2f, 0.9f, 0.3f}, Rgb{0.2f, 0.9f, 0.3f}, false);
        addLine(r, kLeft + c + 0.5f, yOfDisp(displacement[c]) + 0.5f, kLeft + c + 1.5f, yOfDisp(displacement[c + 1]) + 0.5f,
                Rgb{1.0f, 0.55f, 0.1f}, Rgb{1.0f, 0.55f, 0.1f}, false);
    }
    label(r, face, "RMS -40..0 dB", 2, stripTop + 10, 10, Rgb{0.2f, 0.9f, 0.3f});
    label(r, face, "shift 0..1/4", 2, stripTop + 30, 10, Rgb{1.0f, 0.55f, 0.1f});

    // The time line: section changes (cyan), hits (red), closing (yellow), show end (white).
    auto mark = [&](double t, Rgb c, float alpha) {
        // The same scale as the columns: 12.34 s lands 123 pixels right of the plot's left edge.
        const int x = kLeft + static_cast<int>(t * kPerSecond);
        for (int y = 4; y < stripTop + kStripH; ++y) blendPixel(r, x, y, c, alpha);
    };
    for (double t : timeline::kSectionStarts) mark(t, Rgb{0.2f, 0.9f, 1.0f}, 0.6f);
    for (double t : timeline::kHits) mark(t, Rgb{1.0f, 0.2f, 0.2f}, 0.5f);
    mark(timeline::kClosing, Rgb{1.0f, 1.0f, 0.2f}, 0.7f);
    mark(timeline::kShowEnd, Rgb{1, 1, 1}, 0.7f);
    for (int s = 0; s <= static_cast<int>(seconds); s += 10) {
        const int x = kLeft + s * kPerSecond;
        fillRect(r, x, stripTop + kStripH, 1, 5, Rgb{1, 1, 1});
        label(r, face, std::to_string(s), x + 2, stripTop + kStripH + 6, 11, Rgb{0.9f, 0.9f, 0.9f});
    }
    return writePng(outPath, r);
}
