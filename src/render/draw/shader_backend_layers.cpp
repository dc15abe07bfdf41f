// The shader backend's additive layers: which quads are queued as layers, and the one pass
// that sums a run of them (shader_layers.h has the maps and the program's source).

#include <algorithm>
#include <cstdio>

#include "platform/framebuffer_target.h"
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
    layers.swap(layers_);
    layerReads_.clear();
    layerTextures_.clear();
    layerVaryings_ = 0;

    if (layers.size() == 1) {
        drawLayerAlone(layers.front());
        return;
    }
    // The pass covers the rectangle around every layer, cut by the scissor, which keeps
    // every pixel outside it as it is anyway.
    const ShaderState& s = state();
    Box box = layers.front().bounds;
    for (const AdditiveLayer& layer : layers) box = unionOf(box, layer.bounds);
    if (s.isOn(Cap::ScissorTest)) {
        const auto& c = s.scissor;
        box = {std::max(box[0], static_cast<float>(c[0])), std::max(box[1], static_cast<float>(c[1])),
               std::min(box[2], static_cast<float>(c[0] + c[2])), std::min(box[3], static_cast<float>(c[1] + c[3]))};
    }
    if (!(box[0] < box[2] && box[1] < box[3])) return;
    std::vector<bool> covers(layers.size());
    std::vector<LayerTexture> textures(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        covers[i] = coversRectangle(layers[i], box);
        const auto found = textures_.find(layers[i].texture);
        if (found != textures_.end()) textures[i] = found->second.layer;
    }

    // Layers that magnify their textures enough are summed on a coarse grid first and read
    // back as one layer.
    const std::vector<AdditiveLayer> given = layers;
    CoarseSum plan;
    if (planCoarseSum(layers, covers, textures, box, plan) && drawCoarseSum(layers, plan)) {
        std::vector<AdditiveLayer> rest;
        std::vector<bool> restCovers;
        std::size_t next = 0;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            if (next < plan.members.size() && plan.members[next] == i) {
                if (next++ == 0) {
                    rest.push_back(plan.read);
                    rest.back().texture = coarseSum_.texture;
                    restCovers.push_back(true);
                }
                continue;
            }
            rest.push_back(layers[i]);
            restCovers.push_back(covers[i]);
        }
        layers.swap(rest);
        covers.swap(restCovers);
    }

    const auto& v = s.viewport;
    const std::array<float, 4> viewport{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                                        static_cast<float>(v[3])};
    auto ndcX = [&viewport](float x) { return (x - viewport[0]) / viewport[2] * 2.0f - 1.0f; };
    auto ndcY = [&viewport](float y) { return (y - viewport[1]) / viewport[3] * 2.0f - 1.0f; };
    // The state is the one the layers were given with (every other word drew them first), but
    // for the blend, which the layers fix, and culling, which they had already passed.
    applyNativeState(true);
    gl3::enable(GL_BLEND);
    gl3::blendFunc(GL_ONE, GL_ONE);
    gl3::disable(GL_CULL_FACE);
    if (!drawLayerSum(layers, covers, viewport, {ndcX(box[0]), ndcY(box[1]), ndcX(box[2]), ndcY(box[3])})) {
        for (const AdditiveLayer& layer : given) drawLayerAlone(layer);
    }
}

bool ShaderBackend::drawLayerSum(const std::vector<AdditiveLayer>& layers, const std::vector<bool>& covers,
                                 const std::array<float, 4>& windowViewport, const std::array<float, 4>& clipRectangle) {
    // One texture unit per texture, in the order the layers first read them.
    std::vector<Name> textures;
    std::vector<MergedLayerRead> reads;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        auto unit = std::find(textures.begin(), textures.end(), layers[i].texture);
        if (unit == textures.end()) unit = textures.insert(textures.end(), layers[i].texture);
        reads.push_back({static_cast<int>(unit - textures.begin()), layers[i].projective, !covers[i]});
    }
    const MergedProgram& p = mergedProgramFor(reads);
    if (!p.program) return false;
    std::vector<float> windowToQuad, quadToTexture, colors;
    for (const AdditiveLayer& layer : layers) {
        windowToQuad.insert(windowToQuad.end(), layer.windowToQuad.begin(), layer.windowToQuad.end());
        quadToTexture.insert(quadToTexture.end(), layer.quadToTexture.begin(), layer.quadToTexture.end());
        colors.insert(colors.end(), layer.color.begin(), layer.color.end());
    }
    gl3::useProgram(p.program);
    const GLsizei count = static_cast<GLsizei>(layers.size());
    gl3::uniformMatrix3fv(p.windowToQuad, count, GL_FALSE, windowToQuad.data());
    gl3::uniformMatrix3fv(p.quadToTexture, count, GL_FALSE, quadToTexture.data());
    gl3::uniform4fv(p.layerColor, count, colors.data());
    gl3::uniform4f(p.viewport, windowViewport[0], windowViewport[1], windowViewport[2], windowViewport[3]);
    for (std::size_t unit = 0; unit < textures.size(); ++unit) {
        gl3::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl3::bindTexture(GL_TEXTURE_2D, textures[unit]);
    }
    gl3::activeTexture(GL_TEXTURE0);

    drawClipRectangle(clipRectangle[0], clipRectangle[1], clipRectangle[2], clipRectangle[3]);
    return true;
}

bool ShaderBackend::drawCoarseSum(const std::vector<AdditiveLayer>& layers, const CoarseSum& plan) {
    // The window's pass then reads one more texture; it must stay within the units it has.
    std::vector<Name> remaining{0};
    for (std::size_t i = 0, next = 0; i < layers.size(); ++i) {
        if (next < plan.members.size() && plan.members[next] == i) {
            ++next;
            continue;
        }
        if (std::find(remaining.begin(), remaining.end(), layers[i].texture) == remaining.end())
            remaining.push_back(layers[i].texture);
    }
    if (static_cast<int>(remaining.size()) > maxLayerTextures_) return false;

    CoarsePicture& c = coarseSum_;
    if (c.framebuffer.width != plan.width || c.framebuffer.height != plan.height) {
        releaseCoarseSum();
        if (!platform::createFramebufferTarget(c.framebuffer, plan.width, plan.height)) {
            fbo::bindFramebuffer(GL_DRAW_FRAMEBUFFER, state().drawFramebuffer);
            fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, state().readFramebuffer);
            return false;
        }
        gl3::genTextures(1, &c.texture);
        gl3::activeTexture(GL_TEXTURE0);
        gl3::bindTexture(GL_TEXTURE_2D, c.texture);
        gl3::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, plan.width, plan.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl3::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl3::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl3::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl3::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Each grid pixel takes the members' sum as it is (clamped to 1 as the window's addition
    // would clamp it), whatever the state of the target being drawn.
    fbo::bindFramebuffer(GL_DRAW_FRAMEBUFFER, c.framebuffer.framebuffer);
    fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, c.framebuffer.framebuffer);
    gl3::viewport(0, 0, plan.width, plan.height);
    gl3::disable(GL_BLEND);
    gl3::disable(GL_SCISSOR_TEST);
    gl3::disable(GL_DEPTH_TEST);
    gl3::disable(GL_STENCIL_TEST);
    gl3::disable(GL_CULL_FACE);
    gl3::disable(GL_POLYGON_OFFSET_FILL);
    gl3::disable(GL_DITHER);
    gl3::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    std::vector<AdditiveLayer> members;
    for (const std::size_t i : plan.members) members.push_back(layers[i]);
    const bool drawn = drawLayerSum(members, std::vector<bool>(members.size(), true), plan.sampleViewport,
                                    {-1.0f, -1.0f, 1.0f, 1.0f});
    if (drawn) {
        gl3::activeTexture(GL_TEXTURE0);
        gl3::bindTexture(GL_TEXTURE_2D, c.texture);
        gl3::copyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, plan.width, plan.height);
    }
    fbo::bindFramebuffer(GL_DRAW_FRAMEBUFFER, state().drawFramebuffer);
    fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, state().readFramebuffer);
    return drawn;
}

void ShaderBackend::releaseCoarseSum() {
    if (coarseSum_.texture) gl3::deleteTextures(1, &coarseSum_.texture);
    platform::deleteFramebufferTarget(coarseSum_.framebuffer);
    coarseSum_ = CoarsePicture{};
}

}  // namespace draw
