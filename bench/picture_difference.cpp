// How a frame captured at another size differs from the design-size (800x600) frame of the
// same moment: the share of pixels with a channel off by more than 32 (the golden measure)
// and by more than 8, and the mean signed difference per channel (frame minus design), which
// shows a shift of light that stays below both thresholds.
//
// The 4:3 picture is taken from the middle of the frame, as a capture places it. A picture
// exactly twice the design size is reduced by a 2x2 box filter and compared at 800x600; any
// other size is compared at its own size with the design frame resized to it bilinearly.
//
// Usage: picture_difference DESIGN.png FRAME.png
// Prints: method, share > 32 (%), share > 8 (%), mean R, mean G, mean B.

#include <cstdio>
#include <string>

#include "render/render_scale.h"
#include "support/rgb_image.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_difference DESIGN.png FRAME.png\n");
        return 2;
    }
    RgbImage design, frame;
    std::string error;
    if (!readPngImage(argv[1], design, error) || !readPngImage(argv[2], frame, error)) {
        std::fprintf(stderr, "picture_difference: %s\n", error.c_str());
        return 1;
    }
    const RenderScale scale = renderScaleOf(fittingScale(frame.width, frame.height));
    const int left = (frame.width - scale.pictureWidth) / 2;
    const int bottom = (frame.height - scale.pictureHeight) / 2;  // GL counts rows from the bottom
    const RgbImage picture =
        crop(frame, left, frame.height - bottom - scale.pictureHeight, scale.pictureWidth, scale.pictureHeight);

    RgbImage expected, actual;
    std::string method;
    if (picture.width == 2 * design.width && picture.height == 2 * design.height) {
        expected = design;
        actual = reduceTwoByTwo(picture);
        method = "reduced-2x2";
    } else {
        expected = resizeBilinear(design, picture.width, picture.height);
        actual = picture;
        method = "design-bilinear-to-" + std::to_string(picture.width) + "x" + std::to_string(picture.height);
    }
    const ImageDifference large = compareImages(expected, actual, 32);
    const ImageDifference small = compareImages(expected, actual, 8);
    if (!large.sameSize) {
        std::fprintf(stderr, "picture_difference: the pictures cannot be compared\n");
        return 1;
    }
    std::printf("%s %.2f %.2f %+.2f %+.2f %+.2f\n", method.c_str(), 100.0 * large.shareOver,
                100.0 * small.shareOver, large.meanSigned[0], large.meanSigned[1], large.meanSigned[2]);
    return 0;
}
