#pragma once
// The drawing state the shader backend keeps for one drawing target (the window's or the
// off-screen target's), with GL 1.x's initial values: what a fixed-function context keeps
// per context, kept here per target on the one GL context.

#include <array>
#include <vector>

#include "render/draw/draw.h"
#include "render/draw/shader_geometry.h"
#include "render/draw/shader_matrix.h"

namespace draw {

// Depth and alpha comparisons, with GL's initial ones besides the show's.
enum class DepthCompare { Less, LessEqual, GreaterEqual };
enum class AlphaCompare { Always, LessEqual, GreaterEqual };

struct PixelStoreState {
    int packAlignment = 4;
    int packRowLength = 0;
    int packSkipRows = 0;
    int packSkipPixels = 0;
    int unpackAlignment = 4;
};

struct ShaderState {
    // Current vertex attributes.
    ShaderVertex current;

    // Matrices.
    MatrixMode matrixMode = MatrixMode::ModelView;
    std::vector<Matrix4f> modelView{identityMatrix()};
    std::vector<Matrix4f> projection{identityMatrix()};
    std::vector<Matrix4f> texture{identityMatrix()};

    // Switches (indexed by Cap); only dithering starts on.
    std::array<bool, 32> enabled = initialSwitches();

    Blend blendSource = Blend::One;
    Blend blendDestination = Blend::Zero;
    bool depthWrite = true;
    DepthCompare depthCompare = DepthCompare::Less;
    std::array<bool, 4> colorWrite{true, true, true, true};
    AlphaCompare alphaCompare = AlphaCompare::Always;
    float alphaReference = 0.0f;
    Face cullFace = Face::Back;
    PolygonMode frontMode = PolygonMode::Fill;
    PolygonMode backMode = PolygonMode::Fill;
    float offsetFactor = 0.0f;
    float offsetUnits = 0.0f;
    ShadeModel shadeModel = ShadeModel::Smooth;
    float lineWidth = 1.0f;
    float pointSize = 1.0f;
    std::array<int, 4> viewport{0, 0, 0, 0};
    std::array<int, 4> scissor{0, 0, 0, 0};
    std::array<float, 4> clearColor{0, 0, 0, 0};
    double clearDepth = 1.0;

    // Fog (EXP by default, which the show never draws with: it sets EXP2 before fog is on).
    bool fogExp2 = false;
    std::array<float, 4> fogColor{0, 0, 0, 0};
    float fogDensity = 1.0f;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;

    // Light 0 and the material (front; lighting is one-sided, so back faces use the front's).
    std::array<float, 4> lightEyePosition{0, 0, 1, 0};
    std::array<float, 4> sceneAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    bool colorMaterialAmbient = true;  // GL_AMBIENT_AND_DIFFUSE at first
    bool colorMaterialDiffuse = true;
    std::array<float, 4> materialAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    std::array<float, 4> materialDiffuse{0.8f, 0.8f, 0.8f, 1.0f};

    // Texturing.
    Name boundTexture = 0;
    TexEnvMode texEnv = TexEnvMode::Modulate;
    bool sphereMapS = false;
    bool sphereMapT = false;

    // Pixel transfers and framebuffers.
    PixelStoreState pixelStore;
    Name drawFramebuffer = 0;
    Name readFramebuffer = 0;

    static std::array<bool, 32> initialSwitches() {
        std::array<bool, 32> on{};
        on[static_cast<std::size_t>(Cap::Dither)] = true;
        return on;
    }
    bool isOn(Cap cap) const { return enabled[static_cast<std::size_t>(cap)]; }
    Matrix4f& top() {
        return matrixMode == MatrixMode::ModelView    ? modelView.back()
               : matrixMode == MatrixMode::Projection ? projection.back()
                                                      : texture.back();
    }
    std::vector<Matrix4f>& stack() {
        return matrixMode == MatrixMode::ModelView    ? modelView
               : matrixMode == MatrixMode::Projection ? projection
                                                      : texture;
    }
};

// What popAttrib puts back: the groups saved by pushAttrib(group), taken from saved into state.
// Matrices, pixel-store state and framebuffer bindings are not attributes and stay.
void restoreAttributes(AttribGroup group, const ShaderState& saved, ShaderState& state);

}  // namespace draw
