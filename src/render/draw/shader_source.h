#pragma once
// The GLSL that draws one combination of the fixed-function state the show uses, written
// once for GLSL 3.30 core and GLSL ES 3.00. The vertex stage does what GL 1.x does per
// vertex (transform, one directional light with material and colour material, sphere-map
// texture coordinates, the eye distance for fog, and the growing of points and wide lines
// into quads); the fragment stage does what it does per fragment (texture environment
// modulate or add, EXP2 fog, alpha test), with GL's formulas.

#include <cstdint>
#include <string>

namespace draw {

enum class ShaderDialect { Glsl330, GlslEs300 };

// How a vertex becomes window pixels: as it is, as a corner of a point's square, or as a
// corner of a wide line's parallelogram.
enum class VertexExpansion : std::uint8_t { None, Point, WideLine };

enum class TextureCombine : std::uint8_t { Modulate, Add };

enum class AlphaTest : std::uint8_t { Off, GreaterEqual, LessEqual };

struct ShaderFeatures {
    bool lighting = false;
    bool ambientFromColor = false;  // colour material on the ambient colour
    bool diffuseFromColor = false;  // colour material on the diffuse colour
    bool texture = false;
    bool sphereMap = false;
    TextureCombine combine = TextureCombine::Modulate;
    bool fog = false;
    AlphaTest alphaTest = AlphaTest::Off;
    bool flat = false;
    VertexExpansion expansion = VertexExpansion::None;
};

// A number that differs for every two different feature sets (the program cache's key).
std::uint32_t featureKey(const ShaderFeatures& features);

struct ShaderSource {
    std::string vertex;
    std::string fragment;
};

ShaderSource shaderSource(const ShaderFeatures& features, ShaderDialect dialect);

// The vertex attribute slots the sources bind their inputs to.
enum VertexAttribute : unsigned {
    kAttributePosition = 0,
    kAttributeColor = 1,
    kAttributeNormal = 2,
    kAttributeTexCoord = 3,
    kAttributeOther = 4,   // the far end of a wide line
    kAttributeCorner = 5,  // which corner of a grown point or line this vertex is
};

}  // namespace draw
