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

// What the coarse sum needs to know of a layer's texture: its size in texels, and whether it
// is magnified by linear filtering (the default; a nearest-magnified texture has steps that
// a coarse grid would blur).
struct LayerTexture {
    int width = 0;
    int height = 0;
    bool linearMagnification = true;
};

// The texels one window pixel step moves an affine layer's texture coordinate by: across
// (a step in x) and up (a step in y).
std::array<double, 2> texelsPerPixel(const AdditiveLayer& layer, const LayerTexture& texture);

// Part of a merged run summed on a coarse grid first: where several layers magnify their
// textures so much that a step of a few pixels moves each of them at most half a texel (the
// glow layers magnify a 128x128 texture five to seven times), their sum is smooth at that
// scale. Summed once per grid sample into a small picture, which the window's pass reads
// with one linear-filtered read per pixel, it costs one texture read per pixel instead of
// one per layer; the picture differs from the exact sum by the 8-bit rounding of the grid
// and what linear filtering between samples misses of the texels' own linear filtering.
struct CoarseSum {
    std::vector<std::size_t> members;  // the layers of the run it sums
    int stepX = 1;                     // window pixels between samples, across and up
    int stepY = 1;
    int width = 0;                     // samples across and up
    int height = 0;
    // The pass that sums the members on the grid draws a whole viewport of width x height
    // pixels with this uViewport: it maps the grid's pixel centres to the window positions
    // of the samples, the pixel centres (x0 + 0.5 + i·stepX, y0 + 0.5 + j·stepY).
    std::array<float, 4> sampleViewport{};
    // The layer that reads the coarse picture in the window's pass: colour 1, covering the
    // rectangle, its texture coordinate landing on sample i's centre at the window pixel
    // centre of sample i (its texture is left for the caller).
    AdditiveLayer read;
};

// Which layers of a run, summed over the window rectangle (x0, y0, x1, y1) in whole pixels,
// go into a coarse sum: affine layers that cover the whole rectangle (covers[i]) and whose
// linear-magnified texture moves at most a quarter texel per pixel step on both axes; the
// grid step on each axis is the largest that moves every member at most half a texel. False
// when fewer than two layers qualify, as one read per pixel saves nothing then.
bool planCoarseSum(const std::vector<AdditiveLayer>& layers, const std::vector<bool>& covers,
                   const std::vector<LayerTexture>& textures, const std::array<float, 4>& rectangle, CoarseSum& plan);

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
