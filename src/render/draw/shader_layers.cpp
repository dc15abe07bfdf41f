#include "render/draw/shader_layers.h"

#include <algorithm>
#include <cmath>

namespace draw {

namespace {

using Vec4 = std::array<double, 4>;
using Mat3 = std::array<double, 9>;  // column-major

Vec4 times(const Matrix4f& m, const Vec4& p) {
    Vec4 r{0, 0, 0, 0};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r[row] += static_cast<double>(m[col * 4 + row]) * p[col];
    return r;
}

// Whether a + c and b + d agree to a share of the sides' size (a parallelogram a, b, c, d).
bool closesParallelogram(const double* a, const double* b, const double* c, const double* d, int n) {
    double gap = 0, size = 0;
    for (int i = 0; i < n; ++i) {
        gap = std::max(gap, std::fabs(a[i] + c[i] - b[i] - d[i]));
        size = std::max({size, std::fabs(b[i] - a[i]), std::fabs(d[i] - a[i])});
    }
    return gap <= 1e-5 * std::max(size, 1e-6);
}

bool inverted(const Mat3& m, Mat3& out) {
    // m(r, c) = m[c * 3 + r]
    auto at = [&m](int r, int c) { return m[static_cast<std::size_t>(c * 3 + r)]; };
    const double c00 = at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1);
    const double c01 = at(1, 2) * at(2, 0) - at(1, 0) * at(2, 2);
    const double c02 = at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0);
    const double det = at(0, 0) * c00 + at(0, 1) * c01 + at(0, 2) * c02;
    if (!std::isfinite(det) || det == 0.0) return false;
    const double inv = 1.0 / det;
    auto put = [&out](int r, int c, double v) { out[static_cast<std::size_t>(c * 3 + r)] = v; };
    put(0, 0, c00 * inv);
    put(1, 0, c01 * inv);
    put(2, 0, c02 * inv);
    put(0, 1, (at(0, 2) * at(2, 1) - at(0, 1) * at(2, 2)) * inv);
    put(1, 1, (at(0, 0) * at(2, 2) - at(0, 2) * at(2, 0)) * inv);
    put(2, 1, (at(0, 1) * at(2, 0) - at(0, 0) * at(2, 1)) * inv);
    put(0, 2, (at(0, 1) * at(1, 2) - at(0, 2) * at(1, 1)) * inv);
    put(1, 2, (at(0, 2) * at(1, 0) - at(0, 0) * at(1, 2)) * inv);
    put(2, 2, (at(0, 0) * at(1, 1) - at(0, 1) * at(1, 0)) * inv);
    return true;
}

}  // namespace

bool additiveLayerOf(const std::vector<ShaderVertex>& quad, const Matrix4f& modelView, const Matrix4f& projection,
                     const Matrix4f& textureMatrix, const std::array<int, 4>& viewport, AdditiveLayer& layer) {
    if (quad.size() != 4) return false;
    double position[4][3], texCoord[4][2];
    for (int i = 0; i < 4; ++i) {
        const ShaderVertex& v = quad[static_cast<std::size_t>(i)];
        for (int k = 0; k < 3; ++k) position[i][k] = v.position[k];
        // The texture matrix applies per vertex, as the ordinary drawing applies it.
        const Vec4 t = times(textureMatrix, {v.texCoord[0], v.texCoord[1], 0.0, 1.0});
        if (t[3] == 0.0) return false;
        texCoord[i][0] = t[0] / t[3];
        texCoord[i][1] = t[1] / t[3];
        for (int k = 0; k < 4; ++k)
            if (v.color[k] != quad[0].color[k]) return false;
    }
    if (!closesParallelogram(position[0], position[1], position[2], position[3], 3)) return false;
    if (!closesParallelogram(texCoord[0], texCoord[1], texCoord[2], texCoord[3], 2)) return false;

    // The same product the ordinary drawing hands its vertex stage.
    const Matrix4f mvp = multiply(projection, modelView);
    const double width = viewport[2], height = viewport[3];
    const double left = viewport[0], bottom = viewport[1];
    std::array<float, 4> bounds{1e30f, 1e30f, -1e30f, -1e30f};
    double windowX[4], windowY[4];
    for (int i = 0; i < 4; ++i) {
        const Vec4 c = times(mvp, {position[i][0], position[i][1], position[i][2], 1.0});
        // Behind the eye or cut by the near or far plane, it is not one whole projective map.
        if (!(c[3] > 0.0) || c[2] < -c[3] || c[2] > c[3]) return false;
        const double x = (c[0] / c[3] * 0.5 + 0.5) * width + left;
        const double y = (c[1] / c[3] * 0.5 + 0.5) * height + bottom;
        windowX[i] = x;
        windowY[i] = y;
        bounds[0] = std::min(bounds[0], static_cast<float>(x));
        bounds[1] = std::min(bounds[1], static_cast<float>(y));
        bounds[2] = std::max(bounds[2], static_cast<float>(x));
        bounds[3] = std::max(bounds[3], static_cast<float>(y));
    }
    // Seen edge-on (or nearly), the quad covers next to nothing and its map has no inverse.
    double area = 0.0;
    for (int i = 0; i < 4; ++i) area += windowX[i] * windowY[(i + 1) % 4] - windowX[(i + 1) % 4] * windowY[i];
    if (!(std::fabs(area) > 2e-3)) return false;
    // Whole pixels, cut to the viewport.
    layer.bounds = {std::max(std::floor(bounds[0]), static_cast<float>(left)),
                    std::max(std::floor(bounds[1]), static_cast<float>(bottom)),
                    std::min(std::ceil(bounds[2]), static_cast<float>(left + width)),
                    std::min(std::ceil(bounds[3]), static_cast<float>(bottom + height))};

    // Quad parameters (u, v, 1) -> clip coordinates: the corner and the two sides from it.
    const Vec4 corner = times(mvp, {position[0][0], position[0][1], position[0][2], 1.0});
    const Vec4 alongU = times(mvp, {position[1][0] - position[0][0], position[1][1] - position[0][1],
                                    position[1][2] - position[0][2], 0.0});
    const Vec4 alongV = times(mvp, {position[3][0] - position[0][0], position[3][1] - position[0][1],
                                    position[3][2] - position[0][2], 0.0});
    // Clip (x, y, w) -> homogeneous window (X·w, Y·w, w), as the viewport maps it.
    auto toWindow = [&](const Vec4& c, double* column) {
        column[0] = 0.5 * width * c[0] + (0.5 * width + left) * c[3];
        column[1] = 0.5 * height * c[1] + (0.5 * height + bottom) * c[3];
        column[2] = c[3];
    };
    Mat3 quadToWindow{};
    toWindow(alongU, &quadToWindow[0]);
    toWindow(alongV, &quadToWindow[3]);
    toWindow(corner, &quadToWindow[6]);
    Mat3 windowToQuad{};
    if (!inverted(quadToWindow, windowToQuad)) return false;
    for (int i = 0; i < 9; ++i) layer.windowToQuad[static_cast<std::size_t>(i)] = static_cast<float>(windowToQuad[static_cast<std::size_t>(i)]);
    // q = row 3 . (x, y, 1): constant over the viewport for a quad facing the screen.
    const double qMiddle = windowToQuad[2] * (left + 0.5 * width) + windowToQuad[5] * (bottom + 0.5 * height) +
                           windowToQuad[8];
    const double qSpread = std::fabs(windowToQuad[2]) * 0.5 * width + std::fabs(windowToQuad[5]) * 0.5 * height;
    layer.projective = !(qSpread <= 1e-6 * std::fabs(qMiddle));

    layer.quadToTexture = {static_cast<float>(texCoord[1][0] - texCoord[0][0]),
                           static_cast<float>(texCoord[1][1] - texCoord[0][1]),
                           0.0f,
                           static_cast<float>(texCoord[3][0] - texCoord[0][0]),
                           static_cast<float>(texCoord[3][1] - texCoord[0][1]),
                           0.0f,
                           static_cast<float>(texCoord[0][0]),
                           static_cast<float>(texCoord[0][1]),
                           1.0f};
    for (int k = 0; k < 4; ++k) layer.color[static_cast<std::size_t>(k)] = std::clamp(quad[0].color[k], 0.0f, 1.0f);
    for (int i = 0; i < 4; ++i) layer.vertices[static_cast<std::size_t>(i)] = quad[static_cast<std::size_t>(i)];
    layer.modelView = modelView;
    layer.projection = projection;
    layer.textureMatrix = textureMatrix;
    return true;
}

bool coversRectangle(const AdditiveLayer& layer, const std::array<float, 4>& rectangle) {
    const auto& m = layer.windowToQuad;
    for (const float x : {rectangle[0] + 0.5f, rectangle[2] - 0.5f})
        for (const float y : {rectangle[1] + 0.5f, rectangle[3] - 0.5f}) {
            const double q = static_cast<double>(m[2]) * x + static_cast<double>(m[5]) * y + m[8];
            const double u = (static_cast<double>(m[0]) * x + static_cast<double>(m[3]) * y + m[6]) / q;
            const double v = (static_cast<double>(m[1]) * x + static_cast<double>(m[4]) * y + m[7]) / q;
            // A margin for the rounding of the map in the pass.
            if (!(u >= 1e-4 && u <= 1 - 1e-4 && v >= 1e-4 && v <= 1 - 1e-4)) return false;
        }
    return true;
}

std::array<double, 2> texelsPerPixel(const AdditiveLayer& layer, const LayerTexture& texture) {
    const auto& w = layer.windowToQuad;
    const auto& t = layer.quadToTexture;
    // An affine layer's q is constant: the quad parameters move by the map's first two columns / q.
    const double q = w[8];
    const double w0 = w[0] / q, w1 = w[1] / q, w3 = w[3] / q, w4 = w[4] / q;
    auto texels = [&](double du, double dv) {
        const double ds = (t[0] * du + t[3] * dv) * texture.width;
        const double dt = (t[1] * du + t[4] * dv) * texture.height;
        return std::sqrt(ds * ds + dt * dt);
    };
    return {texels(w0, w1), texels(w3, w4)};
}

bool planCoarseSum(const std::vector<AdditiveLayer>& layers, const std::vector<bool>& covers,
                   const std::vector<LayerTexture>& textures, const std::array<float, 4>& rectangle, CoarseSum& plan) {
    // A member moves at most a quarter texel per pixel, so the grid steps at least 2 pixels
    // each way; the step is kept small enough to follow every member's texel grid.
    constexpr double kMemberTexels = 0.25;
    constexpr double kStepTexels = 0.5;
    constexpr int kLargestStep = 8;
    plan = CoarseSum{};
    int stepX = kLargestStep, stepY = kLargestStep;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const LayerTexture& texture = textures[i];
        if (layers[i].projective || !covers[i] || !texture.linearMagnification || texture.width <= 0 ||
            texture.height <= 0)
            continue;
        const std::array<double, 2> texels = texelsPerPixel(layers[i], texture);
        if (!(texels[0] <= kMemberTexels && texels[1] <= kMemberTexels)) continue;
        plan.members.push_back(i);
        stepX = std::min(stepX, texels[0] > 0 ? static_cast<int>(kStepTexels / texels[0]) : kLargestStep);
        stepY = std::min(stepY, texels[1] > 0 ? static_cast<int>(kStepTexels / texels[1]) : kLargestStep);
    }
    if (plan.members.size() < 2) return false;
    const double x0 = rectangle[0], y0 = rectangle[1];
    const int across = static_cast<int>(rectangle[2] - rectangle[0]);
    const int up = static_cast<int>(rectangle[3] - rectangle[1]);
    if (across < 1 || up < 1) return false;
    plan.stepX = stepX;
    plan.stepY = stepY;
    // Samples from the first pixel centre to at or beyond the last, so the window's reads
    // stay between sample centres and never lean on the picture's edge.
    plan.width = (across - 1 + stepX - 1) / stepX + 1;
    plan.height = (up - 1 + stepY - 1) / stepY + 1;
    // Grid pixel centre i + 0.5 of width pixels -> window x0 + 0.5 + i·stepX.
    plan.sampleViewport = {static_cast<float>(x0 + 0.5 - 0.5 * stepX), static_cast<float>(y0 + 0.5 - 0.5 * stepY),
                           static_cast<float>(plan.width * stepX), static_cast<float>(plan.height * stepY)};
    // Window x -> texture s = ((x - x0 - 0.5) / stepX + 0.5) / width, likewise t.
    const double sx = 1.0 / (static_cast<double>(stepX) * plan.width);
    const double ty = 1.0 / (static_cast<double>(stepY) * plan.height);
    AdditiveLayer& read = plan.read;
    read.windowToQuad = {static_cast<float>(sx), 0.0f, 0.0f,
                         0.0f, static_cast<float>(ty), 0.0f,
                         static_cast<float>(0.5 / plan.width - (x0 + 0.5) * sx),
                         static_cast<float>(0.5 / plan.height - (y0 + 0.5) * ty), 1.0f};
    read.quadToTexture = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    read.color = {1.0f, 1.0f, 1.0f, 1.0f};
    read.bounds = rectangle;
    read.projective = false;
    return true;
}

ShaderSource mergedLayersSource(const std::vector<MergedLayerRead>& layers, ShaderDialect dialect) {
    const std::string header = dialect == ShaderDialect::GlslEs300
                                   ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                   : "#version 330 core\n";
    const std::string n = std::to_string(layers.size());
    int units = 0, divided = 0;
    for (const MergedLayerRead& layer : layers) {
        units = std::max(units, layer.unit + 1);
        divided += layer.projective ? 1 : 0;
    }
    const std::string q = divided > 0 ? "out float vQ[" + std::to_string(divided) + "];\n" : "";

    // Per layer (s, t, u, v), times q for a projective layer, whose q goes in vQ.
    std::string vertex = header + "layout(location = 0) in vec3 aPosition;\n"
                                  "uniform vec4 uViewport;\n"
                                  "uniform mat3 uWindowToQuad[" + n + "];\n"
                                  "uniform mat3 uQuadToTexture[" + n + "];\n"
                                  "out vec4 vLayer[" + n + "];\n" + q +
                                  "void main() {\n"
                                  "    gl_Position = vec4(aPosition, 1.0);\n"
                                  "    vec3 window = vec3((aPosition.xy * 0.5 + 0.5) * uViewport.zw + uViewport.xy, 1.0);\n"
                                  "    vec3 p;\n";
    std::string fragment = header + "uniform vec4 uLayerColor[" + n + "];\n";
    for (int unit = 0; unit < units; ++unit) fragment += "uniform sampler2D uLayerTexture" + std::to_string(unit) + ";\n";
    // A layer adds colour x texel where its quad covers the pixel centre (both edges
    // included), nothing elsewhere; one that covers the whole pass needs no test. The texel is read either way, so that every read stays in
    // uniform control flow.
    fragment += "in vec4 vLayer[" + n + "];\n" + (divided > 0 ? "in float vQ[" + std::to_string(divided) + "];\n" : "") +
                "out vec4 fragColor;\n"
                "vec4 layer(int i, vec2 uv, vec4 texel) {\n"
                "    bool inside = all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)));\n"
                "    return inside ? uLayerColor[i] * texel : vec4(0.0);\n"
                "}\n"
                "void main() {\n"
                "    vec4 sum = vec4(0.0);\n"
                "    vec4 l;\n";
    int j = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const std::string k = std::to_string(i);
        const std::string sampler = "uLayerTexture" + std::to_string(layers[i].unit);
        vertex += "    p = uWindowToQuad[" + k + "] * window;\n";
        if (layers[i].projective) {
            const std::string d = std::to_string(j++);
            vertex += "    vLayer[" + k + "] = vec4((uQuadToTexture[" + k + "] * p).xy, p.xy);\n";
            vertex += "    vQ[" + d + "] = p.z;\n";
            fragment += "    l = vLayer[" + k + "] / vQ[" + d + "];\n";
        } else {
            vertex += "    p /= p.z;\n";
            vertex += "    vLayer[" + k + "] = vec4((uQuadToTexture[" + k + "] * p).xy, p.xy);\n";
            fragment += "    l = vLayer[" + k + "];\n";
        }
        if (layers[i].masked) {
            fragment += "    sum += layer(" + k + ", l.zw, texture(" + sampler + ", l.xy));\n";
        } else {
            fragment += "    sum += uLayerColor[" + k + "] * texture(" + sampler + ", l.xy);\n";
        }
    }
    vertex += "}\n";
    fragment += "    fragColor = sum;\n}\n";
    return {vertex, fragment};
}

}  // namespace draw
