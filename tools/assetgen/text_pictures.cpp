#include <algorithm>
#include <array>
#include <cmath>

#include "pictures.h"

namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

Raster drawTextRows(const Lettering& face) {
    constexpr int kSize = 512;
    constexpr int kRows = 8;
    constexpr int kRowHeight = kSize / kRows;
    // Listed from the bottom row up: the show picks rows counted from the bottom of the
    // picture, and only the lowest five ever come up; the top three are spares.
    const std::array<const char*, kRows> rows = {
        "halvex 3 : orrinade",
        "code  kirrow",
        "music  vantrel",
        "pixels  bemly",
        "hi quillform + nubrant",
        "ostwick crew, ondaru",
        "marrowlight + zephyl",
        "plix, see you soon!",
    };
    // The strips show the left 3/4 to 7/8 of a row: keep the text inside the left 5/6.
    const float boxW = kSize * 0.83f;
    const float boxH = kRowHeight * 0.62f;
    float size = 1e9f;
    for (const char* text : rows) size = std::min(size, face.fitSize(text, boxW, boxH, 1.0f));

    Raster r(kSize, kSize);
    for (int i = 0; i < kRows; ++i) {
        const TextMask mask = face.render(rows[i], size, 1.0f);
        const int rowTop = (kRows - 1 - i) * kRowHeight;
        const int baseline = rowTop + static_cast<int>(kRowHeight * 0.72f);
        addMask(r, mask, 10, baseline - mask.baseline, Rgb{1, 1, 1});
    }
    return r;
}

Raster drawNamePlate(const Lettering& face, const std::string& name) {
    constexpr int kWidth = 512;
    constexpr int kHeight = 256;
    Raster r(kWidth, kHeight);
    // Condensed, so that a six- or seven-letter name fills the plate's height as well as its
    // width.
    const TextMask mask = face.fit(name, kWidth * 0.9f, kHeight * 0.72f, 0.72f);
    addMaskCentred(r, mask, kWidth * 0.5f, kHeight * 0.5f, Rgb{1, 1, 1});
    return r;
}

Raster drawLogo(const Lettering& face) {
    constexpr int kWidth = 512;
    constexpr int kHeight = 256;
    // The logo quad shows this 2:1 picture at about 7:4 on screen: draw everything 8/7 wider
    // so the ring comes out round there.
    constexpr float kStretch = 8.0f / 7.0f;
    const float cx = kWidth * 0.5f;
    const float cy = kHeight * 0.5f;
    Raster r(kWidth, kHeight);

    // The orb: a thick ring with a soft glow, behind the title.
    // Everything stays within the middle 64 % of the height, which is what the letterbox
    // shows of it.
    const float ringRadius = kHeight * 0.24f;
    const float ringHalfWidth = kHeight * 0.025f;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - cx) / kStretch;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            const float d = std::fabs(std::sqrt(dx * dx + dy * dy) - ringRadius);
            const float ring = std::clamp(ringHalfWidth - d + 0.5f, 0.0f, 1.0f);
            const float glow = 0.35f * std::exp(-d / (kHeight * 0.035f));
            const float k = std::max(ring, glow);
            r.at(x, y) = Rgb{k, k, k};
        }
    }

    // The title across the ring, on a black band that cuts the ring where the letters pass.
    const TextMask title = face.fit("HALVEX 3", kWidth * 0.74f, kHeight * 0.2f, kStretch);
    const int bandTop = static_cast<int>(cy - title.height * 0.5f - kHeight * 0.045f);
    const int bandBottom = static_cast<int>(cy + title.height * 0.5f + kHeight * 0.045f);
    for (int y = std::max(0, bandTop); y < std::min(kHeight, bandBottom); ++y) {
        for (int x = 0; x < kWidth; ++x) r.at(x, y) = Rgb{};
    }
    addMaskCentred(r, title, cx, cy, Rgb{1, 1, 1});

    // Thin rules above and below the band, fading towards their ends.
    const float ruleHalf = title.width * 0.5f + kWidth * 0.02f;
    for (int x = 0; x < kWidth; ++x) {
        const float t = std::fabs(static_cast<float>(x) + 0.5f - cx) / ruleHalf;
        if (t >= 1) continue;
        const float k = std::sin(kPi * 0.5f * (1 - t));
        for (int y : {bandTop - 3, bandTop - 2, bandBottom + 1, bandBottom + 2}) {
            if (y >= 0 && y < kHeight) r.at(x, y) = Rgb{k, k, k};
        }
    }
    return r;
}
