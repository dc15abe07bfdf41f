// The shader backend's additive layers: which quads are queued as layers, and the one pass
// that sums a run of them (shader_layers.h has the maps and the program's source).

#include <algorithm>
#include <cstdio>

#include "platform/gl3_entry_points.h"
#include "render/draw/shader_backend.h"

namespace draw {

namespace {

using Box = std::array<float, 4>;  // x0, y0, x1, y1

Box unionOf(const Box& a, const Box& b) {
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}

double areaOf(const Box& b) {
    return std::max(0.0, static_cast<double>(b[2]) - b[0]) * std::max(0.0, static_cast<double>(b[3]) - b[1]);
}

// The merged pass reads every layer at every pixel of the rectangle around them all, so it
// pays only for layers that cover much the same rectangle (the whole-window layers); small
// layers apart from each other (sprites) are drawn each over its own pixels.
bool coverAlike(const Box& batch, const Box& layer) {
    const double together = areaOf(unionOf(batch, layer));
    return areaOf(batch) >= 0.75 * together && areaOf(layer) >= 0.75 * together;
}

}  // namespace

bool ShaderBackend::queueAdditiveLayer(Primitive primitive, const std::vector<ShaderVertex>& vertices) {
    if (primitive != Primitive::Quads || vertices.size() != 4) return false;
    const ShaderState& s = state();
    // Blended One/One with nothing that depends on depth, position in the scene or the
    // target's alpha: a sum of colour x texel, which is all the merged pass computes.
    if (!s.isOn(Cap::Blend) || s.blendSource != Blend::One || s.blendDestination != Blend::One) return false;
    if (s.isOn(Cap::DepthTest) || s.isOn(Cap::StencilTest) || s.isOn(Cap::AlphaTest) || s.isOn(Cap::Fog) ||
        s.isOn(Cap::Lighting))
        return false;
    if (s.frontMode != PolygonMode::Fill || s.backMode != PolygonMode::Fill) return false;
    if (!s.isOn(Cap::Texture2D) || s.texEnv != TexEnvMode::Modulate) return false;
    if (s.isOn(Cap::TextureGenS) || s.isOn(Cap::TextureGenT)) return false;
    const auto found = textures_.find(s.boundTexture);
    if (found == textures_.end() || !found->second.hasImage || found->second.mipmapFilter) return false;

    AdditiveLayer layer;
    if (!additiveLayerOf(vertices, s.modelView.back(), s.projection.back(), s.texture.back(), s.viewport, layer))
        return false;
    flushVertices();  // vertices queued before the layer are drawn before it
    // A culled quad draws nothing either way.
    if (!polygonShown(vertices, Polygon{4, {0, 1, 2, 3}, 0})) return true;
    layer.texture = s.boundTexture;

    auto unit = std::find(layerTextures_.begin(), layerTextures_.end(), layer.texture);
    const bool newTexture = unit == layerTextures_.end();
    if (static_cast<int>(layers_.size()) == kMaxMergedLayers ||
        layerVaryings_ + varyingVectorsOf(layer) > maxLayerVaryings_ ||
        (newTexture && static_cast<int>(layerTextures_.size()) == maxLayerTextures_) ||
        (!layers_.empty() && !coverAlike(layerBox_, layer.bounds))) {
        flushLayers();
        unit = layerTextures_.end();
    }
    if (unit == layerTextures_.end()) unit = layerTextures_.insert(layerTextures_.end(), layer.texture);
    layerBox_ = layers_.empty() ? layer.bounds : unionOf(layerBox_, layer.bounds);
    layerReads_.push_back({static_cast<int>(unit - layerTextures_.begin()), layer.projective});
    layerVaryings_ += varyingVectorsOf(layer);
    layers_.push_back(layer);
    return true;
}

void ShaderBackend::drawLayerAlone(const AdditiveLayer& layer) {
    // Puts back what the layer was given with (the words between it and now left the rest of
    // the state alone), draws it through the ordinary path, and restores the present state.
    ShaderState& s = state();
    const Matrix4f modelView = s.modelView.back();
    const Matrix4f projection = s.projection.back();
    const Matrix4f textureMatrix = s.texture.back();
    const Name texture = s.boundTexture;
    const Blend source = s.blendSource, destination = s.blendDestination;
    s.modelView.back() = layer.modelView;
    s.projection.back() = layer.projection;
    s.texture.back() = layer.textureMatrix;
    s.boundTexture = layer.texture;
    s.blendSource = s.blendDestination = Blend::One;

    const std::vector<ShaderVertex> vertices(layer.vertices.begin(), layer.vertices.end());
    const std::vector<Polygon> polygons = polygonsOf(Primitive::Quads, 4);
    appendTriangles(vertices, polygons, s.shadeModel == ShadeModel::Flat, quadDiagonal(Primitive::Quads, vertices),
                    batchFor(GL_TRIANGLES, VertexExpansion::None, 0.0f, true));
    flushVertices();

    s.modelView.back() = modelView;
    s.projection.back() = projection;
    s.texture.back() = textureMatrix;
    s.boundTexture = texture;
    s.blendSource = source;
    s.blendDestination = destination;
}

const ShaderBackend::MergedProgram& ShaderBackend::mergedProgramFor(const std::vector<MergedLayerRead>& reads) {
    std::string key;
    for (const MergedLayerRead& read : reads) {
        key += static_cast<char>((read.projective ? 'A' : 'a') + read.unit);
        key += read.masked ? '+' : '-';
    }
    auto found = mergedPrograms_.find(key);
    if (found != mergedPrograms_.end()) return found->second;
    std::string log;
    const ShaderProgram built = buildShaderProgram(mergedLayersSource(reads, dialect_), log);
    MergedProgram merged;
    merged.program = built.program;
    if (!built.program) {
        std::fprintf(stderr, "halvex3: the GL driver cannot build the additive layers' shader: %s\n", log.c_str());
    } else {
        merged.windowToQuad = gl3::getUniformLocation(built.program, "uWindowToQuad");
        merged.quadToTexture = gl3::getUniformLocation(built.program, "uQuadToTexture");
        merged.layerColor = gl3::getUniformLocation(built.program, "uLayerColor");
        merged.viewport = gl3::getUniformLocation(built.program, "uViewport");
        gl3::useProgram(built.program);
        int units = 0;
        for (const MergedLayerRead& read : reads) units = std::max(units, read.unit + 1);
        for (int unit = 0; unit < units; ++unit) {
            const std::string name = "uLayerTexture" + std::to_string(unit);
            gl3::uniform1i(gl3::getUniformLocation(built.program, name.c_str()), unit);
        }
    }
    return mergedPrograms_.emplace(key, merged).first->second;
}

void ShaderBackend::flushLayers() {
    if (layers_.empty()) return;
    std::vector<AdditiveLayer> layers;
    std::vector<MergedLayerRead> reads;
    std::vector<Name> textures;
    layers.swap(layers_);
    reads.swap(layerReads_);
    textures.swap(layerTextures_);
    layerVaryings_ = 0;

    if (layers.size() == 1) {
        drawLayerAlone(layers.front());
        return;
    }
    // The pass covers the rectangle around every layer.
    Box box = layers.front().bounds;
    for (const AdditiveLayer& layer : layers) box = unionOf(box, layer.bounds);
    if (!(box[0] < box[2] && box[1] < box[3])) return;
    for (std::size_t i = 0; i < layers.size(); ++i) reads[i].masked = !coversRectangle(layers[i], box);

    const MergedProgram& p = mergedProgramFor(reads);
    if (!p.program) {
        for (const AdditiveLayer& layer : layers) drawLayerAlone(layer);
        return;
    }
    std::vector<float> windowToQuad, quadToTexture, colors;
    for (const AdditiveLayer& layer : layers) {
        windowToQuad.insert(windowToQuad.end(), layer.windowToQuad.begin(), layer.windowToQuad.end());
        quadToTexture.insert(quadToTexture.end(), layer.quadToTexture.begin(), layer.quadToTexture.end());
        colors.insert(colors.end(), layer.color.begin(), layer.color.end());
    }

    // The state is the one the layers were given with (every other word drew them first), but
    // for the blend, which the layers fix, and culling, which they had already passed.
    const ShaderState& s = state();
    applyNativeState(true);
    gl3::enable(GL_BLEND);
    gl3::blendFunc(GL_ONE, GL_ONE);
    gl3::disable(GL_CULL_FACE);
    gl3::useProgram(p.program);
    const GLsizei count = static_cast<GLsizei>(layers.size());
    gl3::uniformMatrix3fv(p.windowToQuad, count, GL_FALSE, windowToQuad.data());
    gl3::uniformMatrix3fv(p.quadToTexture, count, GL_FALSE, quadToTexture.data());
    gl3::uniform4fv(p.layerColor, count, colors.data());
    const auto& v = s.viewport;
    gl3::uniform4f(p.viewport, static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                   static_cast<float>(v[3]));
    for (std::size_t unit = 0; unit < textures.size(); ++unit) {
        gl3::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl3::bindTexture(GL_TEXTURE_2D, textures[unit]);
    }
    gl3::activeTexture(GL_TEXTURE0);

    // The rectangle in clip coordinates of the viewport, as two triangles.
    auto ndcX = [&v](float x) { return (x - static_cast<float>(v[0])) / static_cast<float>(v[2]) * 2.0f - 1.0f; };
    auto ndcY = [&v](float y) { return (y - static_cast<float>(v[1])) / static_cast<float>(v[3]) * 2.0f - 1.0f; };
    const float x0 = ndcX(box[0]), x1 = ndcX(box[2]), y0 = ndcY(box[1]), y1 = ndcY(box[3]);
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    std::array<StreamVertex, 6> stream{};
    for (std::size_t i = 0; i < stream.size(); ++i) {
        stream[i].vertex.position[0] = corners[i][0];
        stream[i].vertex.position[1] = corners[i][1];
    }
    uploadStream(stream.data(), stream.size());
    gl3::drawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(stream.size()));
}

}  // namespace draw
