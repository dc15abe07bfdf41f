/*
 * Decides for each glyph call whether the display list could touch a pixel, and if not, replays
 * only the list's lasting effects from the recorded GlyphSolid. The answer depends on the matrices
 * current at the call.
 */
#include "render/glyph_call.h"

#include "render/view_volume.h"

namespace {

// A modelview whose linear part is zero maps every vertex to one point: the faces' triangles
// have no area and cover no pixel.
bool squashedToAPoint(const float modelView[16]) {
    // The matrix is column-major, so this reads indices 0-2, 4-6 and 8-10; the translation in
    // 12-14 does not matter.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            if (modelView[column * 4 + row] != 0.0f) return false;
    return true;
}

bool canReachPicture(const GlyphSolid& solid) {
    if (!solid.hasFaces) return false;
    float modelView[16], projection[16];
    draw::getModelViewMatrix(modelView);
    if (squashedToAPoint(modelView)) return false;
    draw::getProjectionMatrix(projection);
    return !boxOutsideViewVolume(projection, modelView, solid.box);
}

}  // namespace

bool callGlyphList(const RenderContext& ctx, int code) {
    const draw::Name list = ctx.fontListBase + static_cast<draw::Name>(code);
    if (code < 0 || code >= static_cast<int>(ctx.fontSolids.size())) {
        draw::callList(list);
        return true;
    }
    const GlyphSolid& solid = ctx.fontSolids[static_cast<size_t>(code)];
    if (canReachPicture(solid)) {
        draw::callList(list);
        return true;
    }
    // A glyph without faces, such as a space, sets no normal in its list, so none is set here.
    if (solid.hasFaces) draw::normal(solid.endNormal[0], solid.endNormal[1], solid.endNormal[2]);
    draw::translate(solid.advance, 0, 0);
    return false;
}
