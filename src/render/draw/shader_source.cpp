#include "render/draw/shader_source.h"

namespace draw {

std::uint32_t featureKey(const ShaderFeatures& f) {
    std::uint32_t key = 0;
    key |= f.lighting ? 1u : 0u;
    key |= f.ambientFromColor ? 2u : 0u;
    key |= f.diffuseFromColor ? 4u : 0u;
    key |= f.texture ? 8u : 0u;
    key |= f.sphereMap ? 16u : 0u;
    key |= static_cast<std::uint32_t>(f.combine) << 5;
    key |= f.fog ? 1u << 6 : 0u;
    key |= static_cast<std::uint32_t>(f.alphaTest) << 7;
    key |= f.flat ? 1u << 9 : 0u;
    key |= static_cast<std::uint32_t>(f.expansion) << 10;
    return key;
}

namespace {

std::string header(ShaderDialect dialect) {
    if (dialect == ShaderDialect::GlslEs300) return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    return "#version 330 core\n";
}

std::string define(const char* name, bool on) { return on ? std::string("#define ") + name + " 1\n" : std::string(); }

std::string featureDefines(const ShaderFeatures& f) {
    std::string d;
    d += define("LIGHTING", f.lighting);
    d += define("AMBIENT_FROM_COLOR", f.ambientFromColor);
    d += define("DIFFUSE_FROM_COLOR", f.diffuseFromColor);
    d += define("TEXTURE", f.texture);
    d += define("SPHERE_MAP", f.texture && f.sphereMap);
    d += define("COMBINE_ADD", f.combine == TextureCombine::Add);
    d += define("FOG", f.fog);
    d += define("ALPHA_GEQUAL", f.alphaTest == AlphaTest::GreaterEqual);
    d += define("ALPHA_LEQUAL", f.alphaTest == AlphaTest::LessEqual);
    d += define("FLAT", f.flat);
    d += define("GROW_POINT", f.expansion == VertexExpansion::Point);
    d += define("GROW_LINE", f.expansion == VertexExpansion::WideLine);
    return d;
}

// Per vertex, as GL 1.x: the colour is clamped to [0, 1]; lighting is emission (black) +
// scene ambient * material ambient + the light's diffuse (white) * material diffuse * max(n.L, 0),
// alpha the material's diffuse alpha; the light's own ambient and the material's specular are
// black in this show and add nothing. The normal is not renormalised (GL_NORMALIZE is off).
// Sphere map: r = u - 2 n (n.u) with u the unit vector to the vertex, m = 2 |r + (0,0,1)|,
// (s, t) = r.xy / m + 1/2. The fog coordinate is the absolute eye-space depth.
// Points and wide lines grow in window coordinates around their centre or along their
// minor axis, snapped as GL's rasteriser places their pixels, and are taken back to clip
// space; a one-pixel point drawn as a point has corner 0 and is only moved to its pixel's
// centre.
const char* kVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in vec2 aTexCoord;
layout(location = 4) in vec3 aOther;
layout(location = 5) in vec2 aCorner;

uniform mat4 uModelViewProjection;
uniform mat4 uModelView;
uniform mat3 uNormalMatrix;
uniform mat4 uTextureMatrix;
uniform vec3 uLightDirection;
uniform vec4 uSceneAmbient;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialDiffuse;
uniform vec4 uViewport;
uniform float uSize;

out vec4 vColor;
#ifdef FLAT
flat out vec4 vFlatColor;
#endif
out vec2 vTexCoord;
out float vFogCoord;

vec4 vertexColor() {
    vec4 color = clamp(aColor, 0.0, 1.0);
#ifdef LIGHTING
    vec4 ambient = uMaterialAmbient;
    vec4 diffuse = uMaterialDiffuse;
#ifdef AMBIENT_FROM_COLOR
    ambient = color;
#endif
#ifdef DIFFUSE_FROM_COLOR
    diffuse = color;
#endif
    vec3 n = uNormalMatrix * aNormal;
    float nDotL = max(dot(n, uLightDirection), 0.0);
    vec3 lit = uSceneAmbient.rgb * ambient.rgb + nDotL * diffuse.rgb;
    color = clamp(vec4(lit, diffuse.a), 0.0, 1.0);
#endif
    return color;
}

vec2 windowOf(vec4 clip) {
    return (clip.xy / clip.w * 0.5 + 0.5) * uViewport.zw + uViewport.xy;
}

vec4 clipOf(vec2 window, vec4 clip) {
    vec2 ndc = (window - uViewport.xy) / uViewport.zw * 2.0 - 1.0;
    return vec4(ndc * clip.w, clip.z, clip.w);
}

void main() {
    vec4 position = vec4(aPosition, 1.0);
    vec4 clip = uModelViewProjection * position;
#ifdef GROW_POINT
    {
        // A point of whole size n covers the n x n pixels around its centre: for odd n the
        // centre pixel is the one it falls in, for even n the centre is the nearest corner.
        vec2 w = windowOf(clip);
        float n = uSize;
        vec2 centre = mod(n, 2.0) == 1.0 ? floor(w) + 0.5 : floor(w + 0.5);
        clip = clipOf(centre + aCorner * (0.5 * n), clip);
    }
#endif
#ifdef GROW_LINE
    {
        // A wide line is its one-pixel line repeated across its minor axis: a parallelogram
        // whose ends stay on the major axis and whose sides are width pixels apart.
        vec4 otherClip = uModelViewProjection * vec4(aOther, 1.0);
        vec2 w = windowOf(clip);
        vec2 o = windowOf(otherClip);
        vec2 d = abs(o - w);
        vec2 offset = d.x >= d.y ? vec2(0.0, 1.0) : vec2(1.0, 0.0);
        clip = clipOf(w + offset * (aCorner.x * 0.5 * uSize), clip);
    }
#endif
    gl_Position = clip;
    gl_PointSize = 1.0;  // points drawn as points are one pixel; other primitives ignore it
    vec4 color = vertexColor();
    vColor = color;
#ifdef FLAT
    vFlatColor = color;
#endif
    vec4 eye = uModelView * position;
    vec4 texCoord = vec4(aTexCoord, 0.0, 1.0);
#ifdef SPHERE_MAP
    {
        vec3 u = normalize(eye.xyz);
        vec3 n = uNormalMatrix * aNormal;
        vec3 r = u - 2.0 * n * dot(n, u);
        float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
        texCoord.xy = r.xy / m + 0.5;
    }
#endif
    texCoord = uTextureMatrix * texCoord;
    vTexCoord = texCoord.xy / texCoord.w;
    vFogCoord = abs(eye.z);
}
)";

// Per fragment, as GL 1.x: modulate multiplies colour and texel (an RGB texture's alpha is 1);
// add sums the colours, clamped, and multiplies the alphas. EXP2 fog blends toward the fog
// colour by f = exp(-(density * c)^2) clamped to [0, 1]; the alpha test runs last.
const char* kFragmentBody = R"(
uniform sampler2D uTexture;
uniform vec4 uFogColor;
uniform float uFogDensity;
uniform float uAlphaReference;

in vec4 vColor;
#ifdef FLAT
flat in vec4 vFlatColor;
#endif
in vec2 vTexCoord;
in float vFogCoord;

out vec4 fragColor;

void main() {
#ifdef FLAT
    vec4 color = vFlatColor;
#else
    vec4 color = vColor;
#endif
#ifdef TEXTURE
    vec4 texel = texture(uTexture, vTexCoord);
#ifdef COMBINE_ADD
    color = vec4(min(color.rgb + texel.rgb, vec3(1.0)), color.a * texel.a);
#else
    color = color * texel;
#endif
#endif
#ifdef FOG
    float d = uFogDensity * vFogCoord;
    float f = clamp(exp2(-(d * d) * 1.4426950408889634), 0.0, 1.0);
    color.rgb = mix(uFogColor.rgb, color.rgb, f);
#endif
#ifdef ALPHA_GEQUAL
    if (!(color.a >= uAlphaReference)) discard;
#endif
#ifdef ALPHA_LEQUAL
    if (!(color.a <= uAlphaReference)) discard;
#endif
    fragColor = color;
}
)";

}  // namespace

ShaderSource shaderSource(const ShaderFeatures& features, ShaderDialect dialect) {
    const std::string prelude = header(dialect) + featureDefines(features);
    return {prelude + kVertexBody, prelude + kFragmentBody};
}

}  // namespace draw
