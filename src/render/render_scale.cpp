/*
 * Derives pixel sizes from one shared, mutable scale. Its factor and picture size must change
 * together, since the screen shares divide the picture size by a side computed from the factor.
 */
#include "render/render_scale.h"

#include <algorithm>
#include <cmath>

RenderScale renderScaleOf(double factor) {
    RenderScale scale;
    scale.factor = std::max(factor, 1.0 / kDesignWidth);
    scale.pictureWidth = std::max(1, static_cast<int>(std::lround(kDesignWidth * scale.factor)));
    // At the smallest factor, 1/800, the height is 0.75 and rounds to 1.
    scale.pictureHeight = std::max(1, static_cast<int>(std::lround(kDesignHeight * scale.factor)));
    return scale;
}

double fittingScale(int width, int height) {
    return std::min(static_cast<double>(width) / kDesignWidth, static_cast<double>(height) / kDesignHeight);
}

RenderScale& renderScale() {
    static RenderScale scale;
    return scale;
}

int scaledPixels(double designPixels) {
    if (designPixels <= 0) return 0;
    return std::max(1, static_cast<int>(std::lround(designPixels * renderScale().factor)));
}

float scaledSize(GlSize size) {
    const double s = renderScale().factor;
    // At s = 1.8 the yellow wire gets 2.0 * 1.8 = 3.6, not 2.7.
    return static_cast<float>(s == 1.0 ? size.asked : size.drawn * s);
}

int screenTextureSide() { return scaledPixels(1024); }

double screenShareAcross() { return static_cast<double>(renderScale().pictureWidth) / screenTextureSide(); }

double screenShareUp() { return static_cast<double>(renderScale().pictureHeight) / screenTextureSide(); }
