#pragma once
// Additive layers drawn in one pass. A run of textured quads blended One/One (the show's glow
// and picture copies over the whole window) costs one blend over every covered pixel per
// quad. When each quad is flat, its colour and texture coordinate an affine function over
// it, every layer is known at every pixel: its quad parameters are a projective function of
// the window position, and so is its texture coordinate. One program then sums, per pixel,
// colour x texel of each layer whose quad covers the pixel and blends that sum once. Adding
// non-negative amounts into an 8-bit target clamps once the same as step by step, so the
// picture stays the same but for each layer's rounding.

#include <array>
#include <string>
#include <vector>

#include "render/draw/shader_geometry.h"
#include "render/draw/shader_matrix.h"
#include "render/draw/shader_source.h"

namespace draw {

// The most layers one merged pass sums, and the most textures it reads (the driver's limits
// on varyings and texture units may allow fewer).
constexpr int kMaxMergedLayers = 16;
constexpr int kMaxMergedTextures = 8;

// One quad waiting for the merged pass, with everything needed to draw it: in the merged
// pass (its maps) and, alone in a batch, the ordinary way (its vertices and matrices).
struct AdditiveLayer {
    // Window position (x, y, 1) -> homogeneous quad parameters (u·q, v·q, q); the quad is
    // 0 <= u, v <= 1. Column-major 3x3.
    std::array<float, 9> windowToQuad{};
    // Quad parameters (u, v, 1) -> texture coordinate (s, t, 1). Column-major 3x3.
    std::array<float, 9> quadToTexture{};
    std::array<float, 4> color{};  // clamped to [0, 1], as GL clamps a vertex colour
    unsigned texture = 0;
    // The window rectangle (x0, y0, x1, y1) the quad covers, cut to the viewport.
    std::array<float, 4> bounds{};
    // Whether q above varies over the viewport (a quad not facing the screen): the pass then
    // divides per pixel; a screen-facing quad's parameters are affine in the window position.
    bool projective = false;

    std::array<ShaderVertex, 4> vertices{};
    Matrix4f modelView{};
    Matrix4f projection{};
    Matrix4f textureMatrix{};
};

// The layer a quad (vertices in GL's order) makes under these matrices and viewport, or
// false when it cannot be summed exactly like that: its corners are not a parallelogram,
// its texture coordinates or colours are not those of one affine map over it, any corner is
// behind the eye or beyond the near or far plane, or it is seen edge-on.
bool additiveLayerOf(const std::vector<ShaderVertex>& quad, const Matrix4f& modelView, const Matrix4f& projection,
                     const Matrix4f& textureMatrix, const std::array<int, 4>& viewport, AdditiveLayer& layer);

// How the merged program reads one layer: its texture unit, whether it divides per pixel, and
// whether it tests which pixels its quad covers (not when it covers the whole pass).
struct MergedLayerRead {
    int unit = 0;
    bool projective = false;
    bool masked = true;
};

// Whether the quad covers every pixel centre of the window rectangle (x0, y0, x1, y1). A quad
// is convex, so it does when it covers the four corner pixels' centres.
bool coversRectangle(const AdditiveLayer& layer, const std::array<float, 4>& rectangle);

// The varying vectors a layer takes in the merged program.
inline int varyingVectorsOf(const AdditiveLayer& layer) { return layer.projective ? 2 : 1; }

// The program that sums the layers read as given, in order. The vertex stage draws aPosition
// as clip coordinates and, at each corner, maps the window position to each layer's quad
// parameters and texture coordinate, which the rasteriser interpolates (linear in the window
// position: exact for affine layers; projective ones carry q along and divide per pixel).
// Uniforms: uViewport (vec4), uWindowToQuad[n], uQuadToTexture[n] (mat3), uLayerColor[n]
// (vec4), uLayerTexture0..k-1 (sampler2D).
ShaderSource mergedLayersSource(const std::vector<MergedLayerRead>& layers, ShaderDialect dialect);

}  // namespace draw
