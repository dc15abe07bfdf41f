// The shader backend's drawing: primitives into streamed triangles, the GL state each draw
// needs, textures, pixel transfers, display lists and the drawing targets.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/gl3_entry_points.h"
#include "render/draw/shader_backend.h"

namespace draw {

namespace {

// Only the factors the Blend enum lists are mapped. The return after the switch gives GL_ONE for a
// value outside those cases.
GLenum glBlend(Blend blend) {
    switch (blend) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcColor: return GL_SRC_COLOR;
    case Blend::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::DstColor: return GL_DST_COLOR;
    case Blend::SrcAlpha: return GL_SRC_ALPHA;
    case Blend::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

void setSwitch(GLenum cap, bool on) {
    if (on) {
        gl3::enable(cap);
    } else {
        gl3::disable(cap);
    }
}

struct OffscreenData {
    // The GL state kept for this target. useOffscreen points current_ here, so while the target is
    // current, state() reads and writes this copy and not the window's; current_ must be moved
    // away before the object is deleted.
    ShaderBackend::Target target;
    platform::FramebufferTarget framebuffer;
};

// Null means the target holds no framebuffer of this backend, and callers test for that before
// they use the result.
OffscreenData* offscreenOf(OffscreenTarget& target) { return static_cast<OffscreenData*>(target.backendData); }

// Positions arrive in clip coordinates already, from drawClipRectangle, so no matrix is applied.
// The source has no version line because createBoxFilter puts shaderHeader in front of it.
constexpr const char* kBoxFilterVertex = R"(
layout(location = 0) in vec3 aPosition;
void main() { gl_Position = vec4(aPosition, 1.0); }
)";
// Each pixel of the viewport is the mean of its factor x factor block of the source picture.
constexpr const char* kBoxFilterFragment = R"(
uniform sampler2D picture;
uniform int factor;
uniform vec2 origin;
uniform vec2 texel;
out vec4 fragColor;
void main() {
    vec2 block = floor(gl_FragCoord.xy - origin) * float(factor);
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            if (i < factor && j < factor)
                sum += texture(picture, (block + vec2(float(i), float(j)) + 0.5) * texel);
    fragColor = sum / float(factor * factor);
}
)";

// The version directive has to come before the rest of the source, so this goes first. GLSL ES
// gives fragment shaders no default float precision, which is why that dialect states one.
std::string shaderHeader(ShaderDialect dialect) {
    return dialect == ShaderDialect::GlslEs300 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                               : "#version 330 core\n";
}

}  // namespace

// ---- Drawing -----------------------------------------------------------------------------

void ShaderBackend::applyNativeState(bool filling) {
    // Sends the tracked state afresh, without comparing it with what GL holds. That is why setters
    // and target switches need only change the tracked values: the next draw brings GL into line.
    const ShaderState& s = state();
    setSwitch(GL_BLEND, s.isOn(Cap::Blend));
    gl3::blendFunc(glBlend(s.blendSource), glBlend(s.blendDestination));
    setSwitch(GL_DEPTH_TEST, s.isOn(Cap::DepthTest));
    // A compare mode other than Less and LessEqual is sent as GL_GEQUAL.
    gl3::depthFunc(s.depthCompare == DepthCompare::Less        ? GL_LESS
                   : s.depthCompare == DepthCompare::LessEqual ? GL_LEQUAL
                                                               : GL_GEQUAL);
    gl3::depthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    gl3::colorMask(s.colorWrite[0], s.colorWrite[1], s.colorWrite[2], s.colorWrite[3]);
    // Culling of lines and points is decided here, before they are grown into triangles.
    setSwitch(GL_CULL_FACE, filling && s.isOn(Cap::CullFace));
    gl3::cullFace(s.cullFace == Face::Front ? GL_FRONT : s.cullFace == Face::Back ? GL_BACK : GL_FRONT_AND_BACK);
    // Points and wide lines reach GL as triangles, so a polygon offset left on would shift their
    // depth too. It is therefore tied to filling, like culling.
    setSwitch(GL_POLYGON_OFFSET_FILL, filling && s.isOn(Cap::PolygonOffsetFill));
    gl3::polygonOffset(s.offsetFactor, s.offsetUnits);
    setSwitch(GL_SCISSOR_TEST, s.isOn(Cap::ScissorTest));
    gl3::scissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    setSwitch(GL_STENCIL_TEST, s.isOn(Cap::StencilTest));
    setSwitch(GL_DITHER, s.isOn(Cap::Dither));
    gl3::viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
}

void ShaderBackend::drawStream(std::vector<StreamVertex>& stream, unsigned glMode, VertexExpansion expansion,
                               float size, bool filling) {
    // Leaving before batchFor matters: an empty stream would otherwise flush the queued layers and
    // perhaps end a batch for nothing.
    if (stream.empty()) return;
    std::vector<StreamVertex>& batch = batchFor(glMode, expansion, size, filling);
    batch.insert(batch.end(), stream.begin(), stream.end());
    // The vertices were copied, so the caller's scratch vector is handed back empty and ready for
    // its next use.
    stream.clear();
}

// Gives the batch to append to, ending the one under way if it cannot be shared. Points of size 3
// followed by points of size 5 make two draws; two filled primitives in a row make one. Only these
// four values are compared, so a change to other state a draw depends on must flush before it is
// made. Append through the reference before calling anything that can flush, because flushing
// empties the same vector.
std::vector<StreamVertex>& ShaderBackend::batchFor(unsigned glMode, VertexExpansion expansion, float size,
                                                   bool filling) {
    flushLayers();  // queued layers were given first
    if (!batch_.empty() && (glMode != batchMode_ || expansion != batchExpansion_ || size != batchSize_ ||
                            filling != batchFilling_))
        flushBatch();
    batchMode_ = glMode;
    batchExpansion_ = expansion;
    batchSize_ = size;
    batchFilling_ = filling;
    return batch_;
}

void ShaderBackend::flushBatch() {
    // batchFor flushes the layers before it takes vertices, so vertices found here beside queued
    // layers were given earlier and must be drawn first.
    flushVertices();
    flushLayers();
}

void ShaderBackend::flushVertices() {
    if (batch_.empty()) return;
    // The state is read now, at the flush, and not when the vertices were queued. A setter that
    // changes state before flushing would redraw earlier primitives with the new values.
    if (prepareDraw(batchExpansion_, batchSize_, batchFilling_)) {
        uploadStream(batch_.data(), batch_.size());
        gl3::drawArrays(batchMode_, 0, static_cast<GLsizei>(batch_.size()));
    }
    // Also reached when no program could be prepared: those vertices are dropped and not carried
    // over into a later draw.
    batch_.clear();
}

// Turns the current state into a set of shader features, takes the program for it, then sends the
// native state, the uniforms and the texture. It binds no vertex array and draws nothing; the
// caller does that next, through uploadStream or a list's own array. A null result means there is
// no program to draw with, and GL's state has not been touched here.
const ShaderProgram* ShaderBackend::prepareDraw(VertexExpansion expansion, float size, bool filling) {
    const ShaderState& s = state();
    ShaderFeatures f;
    f.lighting = s.isOn(Cap::Lighting);
    // Colour material replaces material colours in the lighting sum, so it counts only while
    // lighting is on.
    f.ambientFromColor = f.lighting && s.isOn(Cap::ColorMaterial) && s.colorMaterialAmbient;
    f.diffuseFromColor = f.lighting && s.isOn(Cap::ColorMaterial) && s.colorMaterialDiffuse;
    if (s.isOn(Cap::Texture2D)) {
        auto found = textures_.find(s.boundTexture);
        // A texture with no image, or still marked as using a mipmap filter, is drawn as if
        // texturing were off. texImage2D sets the first flag and texParameter clears the second
        // when a minification filter is given.
        f.texture = found != textures_.end() && found->second.hasImage && !found->second.mipmapFilter;
    }
    // Sphere mapping is all or nothing: S and T must both be enabled and both be in sphere map
    // mode, otherwise the given texture coordinates are used.
    f.sphereMap = s.isOn(Cap::TextureGenS) && s.isOn(Cap::TextureGenT) && s.sphereMapS && s.sphereMapT;
    f.combine = s.texEnv == TexEnvMode::Add ? TextureCombine::Add : TextureCombine::Modulate;
    f.fog = s.isOn(Cap::Fog) && s.fogExp2;
    // The test counts as on for the two compare modes the shader features offer; with another mode
    // the draw goes out untested.
    f.alphaTest = !s.isOn(Cap::AlphaTest)                       ? AlphaTest::Off
                  : s.alphaCompare == AlphaCompare::GreaterEqual ? AlphaTest::GreaterEqual
                  : s.alphaCompare == AlphaCompare::LessEqual    ? AlphaTest::LessEqual
                                                                 : AlphaTest::Off;
    f.flat = s.shadeModel == ShadeModel::Flat;
    f.expansion = expansion;
    const ShaderProgram& p = programs_.programFor(f);
    if (!p.program) return nullptr;

    applyNativeState(filling);
    gl3::useProgram(p.program);
    const Matrix4f& modelView = s.modelView.back();
    // Projection stands on the left because the model view is applied to a vertex first.
    const Matrix4f mvp = multiply(s.projection.back(), modelView);
    gl3::uniformMatrix4fv(p.modelViewProjection, 1, GL_FALSE, mvp.data());
    gl3::uniformMatrix4fv(p.modelView, 1, GL_FALSE, modelView.data());
    // A location of -1 means the program has no such uniform. GL would ignore the upload, but the
    // test also spares working out the normal matrix.
    if (p.normalMatrix >= 0) gl3::uniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normalMatrix(modelView).data());
    gl3::uniformMatrix4fv(p.textureMatrix, 1, GL_FALSE, s.texture.back().data());
    if (f.lighting) {
        // A directional light: the unit vector toward it in eye space; no light when it is off.
        float l[3] = {s.lightEyePosition[0], s.lightEyePosition[1], s.lightEyePosition[2]};
        // For example (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
        const float length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        // A zero vector is left as it is, since dividing by its length would fill the uniform with
        // NaN.
        if (length != 0.0f) {
            const float inverse = 1.0f / length;
            for (float& c : l) c *= inverse;
        }
        // Switching the light off by a zero direction keeps the same program in use; the ambient
        // terms are still sent below.
        if (!s.isOn(Cap::Light0)) l[0] = l[1] = l[2] = 0.0f;
        gl3::uniform3f(p.lightDirection, l[0], l[1], l[2]);
        gl3::uniform4fv(p.sceneAmbient, 1, s.sceneAmbient.data());
        gl3::uniform4fv(p.materialAmbient, 1, s.materialAmbient.data());
        gl3::uniform4fv(p.materialDiffuse, 1, s.materialDiffuse.data());
    }
    if (expansion != VertexExpansion::None) {
        // The expanding programs also need the viewport, and the point size or line width the
        // batch was opened with. Other draws skip both.
        gl3::uniform4f(p.viewport, static_cast<float>(s.viewport[0]), static_cast<float>(s.viewport[1]),
                       static_cast<float>(s.viewport[2]), static_cast<float>(s.viewport[3]));
        gl3::uniform1f(p.size, size);
    }
    if (f.fog) {
        gl3::uniform4fv(p.fogColor, 1, s.fogColor.data());
        gl3::uniform1f(p.fogDensity, s.fogDensity);
    }
    if (f.alphaTest != AlphaTest::Off) gl3::uniform1f(p.alphaReference, s.alphaReference);
    if (f.texture) {
        // This is where a texture chosen through bindTexture reaches GL for a draw, since that
        // method only notes the name.
        gl3::activeTexture(GL_TEXTURE0);
        gl3::bindTexture(GL_TEXTURE_2D, s.boundTexture);
    }
    return &p;
}

// Leaves the vertex array and buffer bound for the draw call that must follow directly.
void ShaderBackend::uploadStream(const StreamVertex* vertices, std::size_t count) {
    // Binding is needed on each upload because drawListSegment leaves a list's own vertex array
    // bound.
    gl3::bindVertexArray(vertexArray_);
    gl3::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Every draw gives the buffer new storage holding its vertices: a draw still queued keeps
    // the storage it was given, and the driver need not wait for it. (Rewriting storage that a
    // queued draw still reads is GL's to order, but Mesa 25.0's zink, which records draws for
    // a later Vulkan submission, let the earlier draw read the later vertices.)
    gl3::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(StreamVertex)), vertices, GL_STREAM_DRAW);
}

// Draws two triangles with whatever program and state are in force, so the caller sets those
// first. Attributes other than x and y stay zero from the initialiser.
void ShaderBackend::drawClipRectangle(float x0, float y0, float x1, float y1) {
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    std::array<StreamVertex, 6> stream{};
    for (std::size_t i = 0; i < stream.size(); ++i) {
        stream[i].vertex.position[0] = corners[i][0];
        stream[i].vertex.position[1] = corners[i][1];
    }
    uploadStream(stream.data(), stream.size());
    gl3::drawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(stream.size()));
}

// Does the culling GL would do for filled triangles, for polygons that may be drawn as outlines,
// because GL does not cull lines. The corners are projected to x/w and y/w and the sign of the
// enclosed area tells the facing. The local arrays hold four corners, so polygon.count must not
// exceed 4.
bool ShaderBackend::polygonShown(const std::vector<ShaderVertex>& vertices, const Polygon& polygon) {
    const ShaderState& s = state();
    if (!s.isOn(Cap::CullFace)) return true;
    const Matrix4f mvp = multiply(s.projection.back(), s.modelView.back());
    double area = 0.0;
    double x[4], y[4];
    for (int i = 0; i < polygon.count; ++i) {
        const float* p = vertices[static_cast<std::size_t>(polygon.vertices[i])].position;
        const auto clip = transformPoint(mvp, {p[0], p[1], p[2], 1.0f});
        x[i] = clip[0] / clip[3];
        y[i] = clip[1] / clip[3];
    }
    for (int i = 0; i < polygon.count; ++i) {
        const int j = (i + 1) % polygon.count;
        // The shoelace sum, twice the signed area. The square (0,0), (1,0), (1,1), (0,1) adds 0 +
        // 1 + 1 + 0 = 2, which is positive: counterclockwise, hence front. A polygon seen edge-on
        // sums to 0 and counts as back.
        area += x[i] * y[j] - x[j] * y[i];
    }
    const bool front = area > 0.0;
    if (s.cullFace == Face::FrontAndBack) return false;
    return s.cullFace == Face::Back ? front : !front;
}

QuadDiagonal ShaderBackend::quadDiagonal(Primitive primitive, const std::vector<ShaderVertex>& vertices) {
    // Mesa's software rasteriser cuts a quad along a-c when it draws a primitive as it is, and
    // along b-d when any vertex of the primitive lies outside the clip volume and the whole
    // primitive goes through its clipping stage. Quad strips are cut along the same diagonal
    // both ways. Following it keeps the colours and texture coordinates interpolated alike.
    if (primitive != Primitive::Quads) return QuadDiagonal::FirstToThird;
    const ShaderState& s = state();
    // The choice depends on the matrices in force now, so the same quads can be cut differently
    // from one draw to the next.
    return quadDiagonalOf(multiply(s.projection.back(), s.modelView.back()), vertices);
}

// Queues one primitive and as a rule issues no GL draw itself. An additive layer goes to the layer
// queue, points and filled polygons are appended straight to the batch, and line mode sorts the
// polygons first and passes them through scratch streams. The vertices keep their model
// coordinates; the matrices are applied in the shader at the flush.
void ShaderBackend::drawPrimitive(Primitive primitive, const std::vector<ShaderVertex>& vertices) {
    // True means the layer queue has taken the primitive, so it must not be batched as well.
    if (queueAdditiveLayer(primitive, vertices)) return;
    flushLayers();  // queued layers were given first
    const ShaderState& s = state();
    if (primitive == Primitive::Points) {
        const float size = drawnPointSize(s.pointSize);
        // A one-pixel point is drawn as a point, one vertex instead of six: the vertex stage
        // moves it to the centre of the pixel it falls in (its corner is 0), where the GL's
        // square point covers that one pixel, as the fixed-function point lights it.
        if (size == 1.0f)
            appendSinglePoints(vertices, batchFor(GL_POINTS, VertexExpansion::Point, size, false));
        else
            appendPoints(vertices, batchFor(GL_TRIANGLES, VertexExpansion::Point, size, false));
        return;
    }
    const bool flat = s.shadeModel == ShadeModel::Flat;
    const QuadDiagonal diagonal = quadDiagonal(primitive, vertices);
    // This and the other scratch vectors are members so that their memory is reused from one
    // primitive to the next. Their contents mean nothing between calls.
    std::vector<Polygon>& polygons = polygons_;
    polygonsOf(primitive, static_cast<int>(vertices.size()), polygons);
    if (s.frontMode == PolygonMode::Fill && s.backMode == PolygonMode::Fill) {
        // Appends directly to the batch and so avoids the copy drawStream would make.
        appendTriangles(vertices, polygons, flat, diagonal, batchFor(GL_TRIANGLES, VertexExpansion::None, 0.0f, true));
        return;
    }
    // Line mode: the polygons that survive culling are drawn as their outlines.
    std::vector<Polygon>& outlined = outlined_;
    std::vector<Polygon>& filled = filled_;
    outlined.clear();
    filled.clear();
    for (const Polygon& polygon : polygons) {
        if (!polygonShown(vertices, polygon)) continue;
        const bool bothLine = s.frontMode == PolygonMode::Line && s.backMode == PolygonMode::Line;
        (bothLine ? outlined : filled).push_back(polygon);
    }
    if (!filled.empty()) {
        appendTriangles(vertices, filled, flat, diagonal, stream_);
        drawStream(stream_, GL_TRIANGLES, VertexExpansion::None, 0.0f, true);
    }
    lines_.clear();
    appendEdges(vertices, outlined, flat, lines_);
    const float width = drawnLineWidth(s.lineWidth);
    // One-pixel lines can go out as GL lines. Wider ones are built as triangles that the vertex
    // stage widens, since a core profile need not support line widths above 1.
    if (width == 1.0f) {
        drawStream(lines_, GL_LINES, VertexExpansion::None, 1.0f, false);
    } else {
        appendWideLines(lines_, stream_);
        lines_.clear();
        drawStream(stream_, GL_TRIANGLES, VertexExpansion::WideLine, width, false);
    }
}

// ---- Textures ----------------------------------------------------------------------------

void ShaderBackend::genTextures(int count, Name* names) {
    // Nothing queued can refer to a name that did not exist, so no flush is needed here.
    gl3::genTextures(count, names);
    for (int i = 0; i < count; ++i) textures_[names[i]] = TextureInfo{};
}
void ShaderBackend::deleteTextures(int count, const Name* names) {
    // Queued vertices may still be waiting to sample one of these textures, so they are drawn
    // before the names go.
    flushBatch();
    gl3::deleteTextures(count, names);
    // With its entry gone, a deleted name that is still bound draws untextured, because
    // prepareDraw no longer finds it.
    for (int i = 0; i < count; ++i) textures_.erase(names[i]);
}
void ShaderBackend::bindTexture(Name texture) {
    // While a list is being compiled, the call is stored as a word and true is returned. On replay
    // the word calls this same method, which then does its work. The arguments are captured by
    // value because they are long gone by then.
    if (recorded([=, this] { bindTexture(texture); })) return;
    flushVertices();  // queued additive layers keep their own texture
    state().boundTexture = texture;
    // Gives a name that did not come from genTextures an entry, and leaves the details of a known
    // texture as they are.
    textures_.try_emplace(texture);
}
void ShaderBackend::activeTexture(int unit) {
    // The show draws with unit 0 alone.
    (void)unit;
}
void ShaderBackend::texParameter(TexParam param, TexValue value) {
    if (recorded([=, this] { texParameter(param, value); })) return;
    // The filter belongs to the texture and not to the draw, so vertices already queued must be
    // drawn before it changes.
    flushBatch();
    const GLenum name = param == TexParam::MinFilter   ? GL_TEXTURE_MIN_FILTER
                        : param == TexParam::MagFilter ? GL_TEXTURE_MAG_FILTER
                        : param == TexParam::WrapS     ? GL_TEXTURE_WRAP_S
                                                       : GL_TEXTURE_WRAP_T;
    // A value other than Nearest and Linear is taken as clamping to the edge.
    const GLint glValue = value == TexValue::Nearest ? GL_NEAREST : value == TexValue::Linear ? GL_LINEAR : GL_CLAMP_TO_EDGE;
    gl3::activeTexture(GL_TEXTURE0);
    // The tracked texture may not be the one GL has bound, so it is bound before its parameter is
    // set.
    gl3::bindTexture(GL_TEXTURE_2D, state().boundTexture);
    gl3::texParameteri(GL_TEXTURE_2D, name, glValue);
    if (param == TexParam::MinFilter) textures_[state().boundTexture].mipmapFilter = false;
    if (param == TexParam::MagFilter) textures_[state().boundTexture].layer.linearMagnification = value != TexValue::Nearest;
}
void ShaderBackend::texEnvMode(TexEnvMode mode) {
    if (recorded([=, this] { texEnvMode(mode); })) return;
    flushBatch();
    state().texEnv = mode;
}
void ShaderBackend::texGen(TexGenCoord coord, TexGenMode mode) {
    if (recorded([=, this] { texGen(coord, mode); })) return;
    flushBatch();
    (coord == TexGenCoord::S ? state().sphereMapS : state().sphereMapT) = mode == TexGenMode::SphereMap;
}
void ShaderBackend::texImage2D(InternalFormat internalFormat, int width, int height, PixelFormat format,
                               const void* pixels) {
    // Queued draws need the old image, so they go out first. There is no recording step in this
    // method: between newList and endList it still takes effect at once.
    flushBatch();
    const bool wantsAlpha = internalFormat != InternalFormat::Components3;
    const bool hasAlpha = format == PixelFormat::Rgba;
    const int alignment = state().pixelStore.unpackAlignment;
    std::vector<unsigned char> converted;
    const void* data = pixels;
    // Null pixels only reserve storage, so there is nothing to convert.
    if (pixels && wantsAlpha != hasAlpha) {
        // OpenGL ES takes only matching layouts: RGB rows get an opaque alpha, RGBA rows lose it.
        const int from = hasAlpha ? 4 : 3, to = wantsAlpha ? 4 : 3;
        // Rounds a source row up to the unpack alignment. Five RGB pixels are 15 bytes, and with
        // alignment 4 that gives (15 + 3) / 4 * 4 = 16, so the next row starts one padding byte
        // later.
        const std::size_t rowBytes =
            (static_cast<std::size_t>(width * from) + static_cast<std::size_t>(alignment) - 1) /
            static_cast<std::size_t>(alignment) * static_cast<std::size_t>(alignment);
        // The converted rows are packed without padding, whatever the alignment of the source.
        converted.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(to));
        const auto* source = static_cast<const unsigned char*>(pixels);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < to; ++c)
                    converted[(static_cast<std::size_t>(y) * width + x) * to + c] =
                        c < from ? source[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x * from + c)] : 255;
        data = converted.data();
    }
    gl3::activeTexture(GL_TEXTURE0);
    gl3::bindTexture(GL_TEXTURE_2D, state().boundTexture);
    // Converted rows must be read with alignment 1: five RGB pixels take exactly 15 bytes there,
    // and an alignment of 4 would make GL step 16 and skew the picture.
    gl3::pixelStorei(GL_UNPACK_ALIGNMENT, converted.empty() ? alignment : 1);
    gl3::texImage2D(GL_TEXTURE_2D, 0, wantsAlpha ? GL_RGBA8 : GL_RGB8, width, height, 0, wantsAlpha ? GL_RGBA : GL_RGB,
                    GL_UNSIGNED_BYTE, data);
    TextureInfo& info = textures_[state().boundTexture];
    // From here prepareDraw can texture with this name, even if the pixels were null and the image
    // is filled later.
    info.hasImage = true;
    info.layer.width = width;
    info.layer.height = height;
}
void ShaderBackend::copyTexSubImage2D(int xOffset, int yOffset, int x, int y, int width, int height) {
    if (recorded([=, this] { copyTexSubImage2D(xOffset, yOffset, x, y, width, height); })) return;
    // The copy reads the framebuffer, so what is still queued has to be drawn into it first.
    flushBatch();
    gl3::activeTexture(GL_TEXTURE0);
    gl3::bindTexture(GL_TEXTURE_2D, state().boundTexture);
    gl3::copyTexSubImage2D(GL_TEXTURE_2D, 0, xOffset, yOffset, x, y, width, height);
}

// ---- Pixel transfers ---------------------------------------------------------------------

void ShaderBackend::pixelStore(PixelStore param, int value) {
    // The values are only noted. The unpack alignment is given to GL in texImage2D, and the pack
    // values are applied by hand in readPixels, so queued draws are unaffected and no flush is
    // needed.
    PixelStoreState& p = state().pixelStore;
    switch (param) {
    case PixelStore::PackAlignment: p.packAlignment = value; break;
    case PixelStore::PackRowLength: p.packRowLength = value; break;
    case PixelStore::PackSkipRows: p.packSkipRows = value; break;
    case PixelStore::PackSkipPixels: p.packSkipPixels = value; break;
    case PixelStore::UnpackAlignment: p.unpackAlignment = value; break;
    case PixelStore::PackSwapBytes:
    case PixelStore::PackLsbFirst: break;  // no effect on bytes
    }
}
int ShaderBackend::getPixelStore(PixelStore param) {
    const PixelStoreState& p = state().pixelStore;
    switch (param) {
    case PixelStore::PackAlignment: return p.packAlignment;
    case PixelStore::PackRowLength: return p.packRowLength;
    case PixelStore::PackSkipRows: return p.packSkipRows;
    case PixelStore::PackSkipPixels: return p.packSkipPixels;
    case PixelStore::UnpackAlignment: return p.unpackAlignment;
    case PixelStore::PackSwapBytes:
    case PixelStore::PackLsbFirst: return 0;
    }
    return 0;
}
void ShaderBackend::resetPixelTransfer() {
    // Scale 1, bias 0 and no colour map are the only transfer this backend has.
}
void ShaderBackend::readPixels(int x, int y, int width, int height, PixelFormat format, void* pixels) {
    // The picture read back must contain everything queued so far.
    flushBatch();
    if (width <= 0 || height <= 0) return;
    // RGBA is the one layout every OpenGL ES driver reads; the caller's layout is made here.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Four-byte pixels make each row a multiple of 4, so GL adds no padding and the temporary
    // buffer has exactly the size needed.
    gl3::pixelStorei(GL_PACK_ALIGNMENT, 4);
    gl3::readPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const PixelStoreState& p = state().pixelStore;
    const int components = format == PixelFormat::Rgba ? 4 : 3;
    // A positive row length describes a caller's picture wider than the rectangle read; zero means
    // the rows are as wide as the rectangle.
    const std::size_t rowPixels = static_cast<std::size_t>(p.packRowLength > 0 ? p.packRowLength : width);
    const std::size_t alignment = static_cast<std::size_t>(std::max(1, p.packAlignment));
    // Five RGB pixels at alignment 4 take 15 bytes rounded up to 16. With a row length of 8 the
    // step is 24.
    const std::size_t rowBytes = (rowPixels * components + alignment - 1) / alignment * alignment;
    // Skipping 2 rows of 16 bytes and 3 RGB pixels starts writing at byte 2 * 16 + 3 * 3 = 41.
    auto* out = static_cast<unsigned char*>(pixels) + static_cast<std::size_t>(p.packSkipRows) * rowBytes +
                static_cast<std::size_t>(p.packSkipPixels) * components;
    for (int row = 0; row < height; ++row) {
        const unsigned char* in = rgba.data() + static_cast<std::size_t>(row) * width * 4;
        unsigned char* line = out + static_cast<std::size_t>(row) * rowBytes;
        // Only the rectangle's own pixels are written; padding and the rest of a longer row in the
        // caller's buffer keep their bytes. For RGB the fourth byte of each pixel read is left
        // out.
        for (int i = 0; i < width; ++i) std::memcpy(line + i * components, in + i * 4, static_cast<std::size_t>(components));
    }
}

// ---- Display lists -----------------------------------------------------------------------

Name ShaderBackend::genLists(int count) {
    const Name first = nextList_;
    // The names of one call are consecutive, so a caller can reach them by adding to the first. A
    // negative count reserves nothing.
    nextList_ += static_cast<Name>(std::max(count, 0));
    // The index operator creates an empty list, so calling a reserved name before it is compiled
    // draws nothing.
    for (int i = 0; i < count; ++i) lists_[first + static_cast<Name>(i)];
    return first;
}
void ShaderBackend::newList(Name list) {
    recorder_ = ListRecorder{};
    // Zero stands for no list being compiled, so a list's name must not be zero.
    compiling_ = list;
}
void ShaderBackend::endList() {
    if (!compiling_) return;
    // Must come before the list is moved out of the recorder, because it adds its words to that
    // list.
    if (recorder_.inPrimitive) keepOpenPrimitiveAsWords();
    CompiledList compiled = std::move(recorder_.list);
    recorder_ = ListRecorder{};
    // An empty result, as from a list of state changes alone, makes no buffer, and drawListSegment
    // then takes its ordinary path.
    const std::vector<ShaderVertex> triangles = layOutListTriangles(compiled);
    if (!triangles.empty()) {
        // The list's own buffer, read through a vertex array of its own: position, colour,
        // normal and texture coordinate of each vertex; an attribute inherited from the call
        // is switched to a constant when a segment is drawn.
        gl3::genVertexArrays(1, &compiled.vertexArray);
        gl3::genBuffers(1, &compiled.vertexBuffer);
        gl3::bindVertexArray(compiled.vertexArray);
        gl3::bindBuffer(GL_ARRAY_BUFFER, compiled.vertexBuffer);
        gl3::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(ShaderVertex)),
                        triangles.data(), GL_STATIC_DRAW);
        constexpr GLsizei stride = sizeof(ShaderVertex);
        auto attribute = [](GLuint slot, GLint size, std::size_t offset) {
            gl3::enableVertexAttribArray(slot);
            // The offset counts from the start of the buffer bound at this moment, and the vertex
            // array remembers that buffer. Both must therefore be bound before the attributes are
            // set.
            gl3::vertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        };
        attribute(kAttributePosition, 3, offsetof(ShaderVertex, position));
        attribute(kAttributeColor, 4, offsetof(ShaderVertex, color));
        attribute(kAttributeNormal, 3, offsetof(ShaderVertex, normal));
        attribute(kAttributeTexCoord, 2, offsetof(ShaderVertex, texCoord));
        // Puts the streaming vertex array back, so that later attribute changes do not land in the
        // list's array.
        gl3::bindVertexArray(vertexArray_);
    }
    CompiledList& slot = lists_[compiling_];
    // The old contents are kept until the new ones are complete. They must be released before the
    // assignment below, which would otherwise lose the names of their GL buffer and array.
    releaseList(slot);
    slot = std::move(compiled);
    compiling_ = 0;
}
void ShaderBackend::keepOpenPrimitiveAsWords() {
    // A primitive the list begins and its caller ends: replayed word by word, each vertex
    // with the attributes the list gave it, and afterwards those set after its last vertex.
    const ListPrimitive open = std::move(recorder_.open);
    // Copies are taken before the recorder is reset and words are added, because the words built
    // below hold these values.
    const ShaderVertex last = recorder_.current;
    const unsigned setInside = recorder_.setInPrimitive;
    recorder_.inPrimitive = false;
    recorder_.open = ListPrimitive{};
    const Primitive primitive = open.primitive;
    recordWord(recorder_, [=, this] { begin(primitive); });
    // Each word keeps its own copy of this helper, so it still works long after this method has
    // returned.
    auto attributes = [this](const ShaderVertex& v, unsigned given) {
        if (given & kInheritColor) color4(v.color[0], v.color[1], v.color[2], v.color[3]);
        if (given & kInheritNormal) normal(v.normal[0], v.normal[1], v.normal[2]);
        if (given & kInheritTexCoord) texCoord(v.texCoord[0], v.texCoord[1]);
    };
    for (std::size_t i = 0; i < open.vertices.size(); ++i) {
        const ShaderVertex v = open.vertices[i];
        // The complement of the inherited bits. A vertex whose colour was inherited has its normal
        // and texture coordinate set by the word but not its colour, so the colour current at the
        // call applies.
        const unsigned given = kInheritAll & ~static_cast<unsigned>(open.inherited[i]);
        recordWord(recorder_, [=, this] {
            // The attributes come first, since a vertex takes those current when it is given.
            attributes(v, given);
            vertex(v.position[0], v.position[1], v.position[2]);
        });
    }
    if (setInside) recordWord(recorder_, [=] { attributes(last, setInside); });
}
// Afterwards the list is empty and its GL names are zero, so releasing it a second time does
// nothing.
void ShaderBackend::releaseList(CompiledList& list) {
    if (list.vertexBuffer) gl3::deleteBuffers(1, &list.vertexBuffer);
    if (list.vertexArray) gl3::deleteVertexArrays(1, &list.vertexArray);
    list = CompiledList{};
}
void ShaderBackend::callList(Name list) {
    if (compiling_) {
        // The call is kept by name, not by contents: replay looks the inner list up again and so
        // sees what it holds at that time.
        recordListCall(recorder_, [=, this] { callList(list); });
        return;
    }
    auto found = lists_.find(list);
    // GL stops a list calling lists at 64 deep, which also ends a list that calls itself.
    constexpr int kMaxListNesting = 64;
    // An unknown name is passed over silently. The count starts at 0, so depths 0 to 63 run and
    // the call that would be the 65th returns at once.
    if (found == lists_.end() || listNesting_ >= kMaxListNesting) return;
    ++listNesting_;
    const CompiledList& compiled = found->second;
    for (const ListStep& step : compiled.steps) {
        // A negative segment marks a recorded word. Otherwise it is an index into the list's
        // segments, so state changes and geometry are replayed in the order recorded.
        if (step.segment < 0) {
            step.word();
        } else {
            drawListSegment(compiled, compiled.segments[static_cast<std::size_t>(step.segment)]);
        }
    }
    --listNesting_;
}

// Draws one stretch of a list's geometry, either primitive by primitive through drawPrimitive or
// straight from the list's own buffer. The second path avoids uploading the vertices again.
void ShaderBackend::drawListSegment(const CompiledList& list, const ListSegment& segment) {
    const ShaderState& s = state();
    const bool outlines = s.frontMode != PolygonMode::Fill || s.backMode != PolygonMode::Fill;
    const bool additive = s.isOn(Cap::Blend) && s.blendSource == Blend::One && s.blendDestination == Blend::One;
    // The buffer holds filled triangles alone. Outlines need the polygons' edges, and an additive
    // layer has to reach queueAdditiveLayer, so both go back to the recorded primitives.
    if (!segment.prebuilt || outlines || (segment.mayBeLayer && additive) || !list.vertexArray) {
        // Drawn as the recorded words would draw it: the current attributes filled in, then
        // through the primitive's ordinary path.
        for (std::size_t i = 0; i < segment.primitiveCount; ++i) {
            const ListPrimitive& primitive = list.primitives[segment.firstPrimitive + i];
            std::vector<ShaderVertex>& vertices = listVertices_;
            // A copy, because the current attributes are written into it and the list must keep
            // its own vertices for the next call.
            vertices = primitive.vertices;
            for (std::size_t v = 0; v < vertices.size(); ++v) {
                const unsigned inherited = primitive.inherited[v];
                // The list gave this vertex no colour, so it takes the one current at the call.
                // The same list can thus be drawn in different colours.
                if (inherited & kInheritColor) std::copy(s.current.color, s.current.color + 4, vertices[v].color);
                if (inherited & kInheritNormal) std::copy(s.current.normal, s.current.normal + 3, vertices[v].normal);
                if (inherited & kInheritTexCoord)
                    std::copy(s.current.texCoord, s.current.texCoord + 2, vertices[v].texCoord);
            }
            drawPrimitive(primitive.primitive, vertices);
            vertices.clear();
        }
        return;
    }
    flushBatch();  // what was queued before the list was given first
    // Comes after the flush, which would otherwise replace the program and uniforms set here.
    if (!prepareDraw(VertexExpansion::None, 0.0f, true)) return;
    gl3::bindVertexArray(list.vertexArray);
    // A disabled attribute array makes GL use one constant for all vertices, which is how an
    // attribute from the call is supplied. The setting stays in the list's vertex array, so it is
    // made for each segment, both ways: the segment before may have left it the other way round.
    auto fromListOrCall = [&segment](unsigned bit, GLuint slot, float x, float y, float z, float w) {
        if (segment.inherited & bit) {
            gl3::disableVertexAttribArray(slot);
            gl3::vertexAttrib4f(slot, x, y, z, w);
        } else {
            gl3::enableVertexAttribArray(slot);
        }
    };
    const ShaderVertex& c = s.current;
    fromListOrCall(kInheritColor, kAttributeColor, c.color[0], c.color[1], c.color[2], c.color[3]);
    fromListOrCall(kInheritNormal, kAttributeNormal, c.normal[0], c.normal[1], c.normal[2], 1.0f);
    fromListOrCall(kInheritTexCoord, kAttributeTexCoord, c.texCoord[0], c.texCoord[1], 0.0f, 1.0f);

    // Consecutive primitives whose chosen triangles lie next to each other go out as one draw.
    const bool flat = s.shadeModel == ShadeModel::Flat;
    const Matrix4f mvp = multiply(s.projection.back(), s.modelView.back());
    // Triangles 0 to 5 followed by a primitive with first 6 and count 3 become one run of 9
    // vertices. If the next starts at 30, the run (0, 9) is drawn and a new one begins at 30.
    int runFirst = 0, runCount = 0;
    for (std::size_t i = 0; i < segment.primitiveCount; ++i) {
        const ListPrimitive& primitive = list.primitives[segment.firstPrimitive + i];
        // Skipped before the comparison, so that a primitive without triangles does not break a
        // run.
        if (primitive.count == 0) continue;
        // A primitive has several layouts in the buffer. Which one suits depends on the shade
        // model and, for the quad diagonal, on the matrices, so it is picked at each draw.
        const int first =
            primitive.first[static_cast<std::size_t>(listLayout(flat, quadDiagonalOf(mvp, primitive)))];
        if (runCount > 0 && first == runFirst + runCount) {
            runCount += primitive.count;
            continue;
        }
        if (runCount > 0) gl3::drawArrays(GL_TRIANGLES, runFirst, runCount);
        runFirst = first;
        runCount = primitive.count;
    }
    // The loop draws a run when the next one begins, so the last is still outstanding here.
    if (runCount > 0) gl3::drawArrays(GL_TRIANGLES, runFirst, runCount);
}

// ---- Framebuffers and targets ------------------------------------------------------------

void ShaderBackend::bindFramebuffer(FramebufferBinding binding, Name framebuffer) {
    // What is queued belongs to the framebuffer bound until now.
    flushBatch();
    const GLenum target = binding == FramebufferBinding::Read   ? GL_READ_FRAMEBUFFER
                          : binding == FramebufferBinding::Draw ? GL_DRAW_FRAMEBUFFER
                                                                : GL_FRAMEBUFFER;
    fbo::bindFramebuffer(target, framebuffer);
    // The two tests exclude the opposite binding, so binding both at once updates both names.
    if (binding != FramebufferBinding::Read) state().drawFramebuffer = framebuffer;
    if (binding != FramebufferBinding::Draw) state().readFramebuffer = framebuffer;
}
void ShaderBackend::readBuffer(ColorBuffer) {
    flushBatch();
    // The argument is not consulted; colour attachment 0 is read whichever buffer is named.
    gl3::readBuffer(GL_COLOR_ATTACHMENT0);
}
void ShaderBackend::drawBuffer(ColorBuffer) {
    flushBatch();
    const GLenum buffer = GL_COLOR_ATTACHMENT0;
    gl3::drawBuffers(1, &buffer);
}
void ShaderBackend::blitFramebuffer(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1,
                                    int dstY1) {
    flushBatch();
    // The scissor test also limits a blit, and GL may still hold the values of an earlier draw, so
    // the tracked ones are sent first.
    applyNativeState(true);
    fbo::blitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}
void ShaderBackend::flush() {
    flushBatch();
    gl3::flush();
}

void ShaderBackend::noteBoundFramebuffers() {
    // While a target is current the GL bindings are its own; the window code binds the
    // window's framebuffers itself, so they are read back rather than remembered.
    GLint draw = 0, read = 0;
    gl3::getIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    gl3::getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    // Written into whichever target is current, so this must be called before current_ is changed.
    state().drawFramebuffer = static_cast<Name>(draw);
    state().readFramebuffer = static_cast<Name>(read);
}

bool ShaderBackend::createOffscreen(OffscreenTarget& target, int width, int height, std::string& error) {
    flushBatch();
    // Making a framebuffer may change the bindings, so they are noted here and put back below,
    // before success is checked. A failure thus leaves them unchanged, and the target too.
    noteBoundFramebuffers();
    platform::FramebufferTarget framebuffer;
    const bool made = platform::createFramebufferTarget(framebuffer, width, height);
    fbo::bindFramebuffer(GL_DRAW_FRAMEBUFFER, state().drawFramebuffer);
    fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, state().readFramebuffer);
    if (!made) {
        error = "the driver cannot make a complete " + std::to_string(width) + "x" + std::to_string(height) +
                " RGBA8 + depth24/stencil8 framebuffer";
        return false;
    }
    // Owned by the target through backendData until releaseOffscreen deletes it.
    auto* data = new OffscreenData;
    data->framebuffer = framebuffer;
    // A new context's first viewport is the size of the surface it is made current on: the
    // window's, as the fixed-function backend's second context.
    data->target.state.viewport = initialViewport_;
    data->target.state.scissor = initialViewport_;
    // The new target is not made current here; useOffscreen binds these names later.
    data->target.state.drawFramebuffer = framebuffer.framebuffer;
    data->target.state.readFramebuffer = framebuffer.framebuffer;
    target.backendData = data;
    target.width = width;
    target.height = height;
    return true;
}

bool ShaderBackend::growOffscreen(OffscreenTarget& target, int width, int height) {
    flushBatch();
    OffscreenData* data = offscreenOf(target);
    // A target without a framebuffer of this backend, or one already large enough, counts as
    // success.
    if (!data || (width <= target.width && height <= target.height)) return true;
    // Neither side shrinks: an 800x600 target asked for 640x900 becomes 800x900.
    width = std::max(width, target.width);
    height = std::max(height, target.height);
    noteBoundFramebuffers();
    platform::FramebufferTarget framebuffer;
    const bool made = platform::createFramebufferTarget(framebuffer, width, height);
    if (made) {
        // The old framebuffer goes only once the new one exists, so after a failure the target
        // still works at its old size. The picture in it is not carried over.
        platform::deleteFramebufferTarget(data->framebuffer);
        data->framebuffer = framebuffer;
        // If this target is the current one, state() is this very state, and the binding below
        // then picks up the new framebuffer instead of the deleted one.
        data->target.state.drawFramebuffer = data->target.state.readFramebuffer = framebuffer.framebuffer;
        target.width = width;
        target.height = height;
    }
    fbo::bindFramebuffer(GL_DRAW_FRAMEBUFFER, state().drawFramebuffer);
    fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, state().readFramebuffer);
    return made;
}

void ShaderBackend::useOffscreen(OffscreenTarget& target) {
    flushBatch();
    OffscreenData* data = offscreenOf(target);
    if (!data) return;
    // Saves the outgoing target's bindings, so it has to precede the change of current_. After
    // that change state() is the new target's, and its framebuffers are bound. Other GL state
    // follows with the next draw.
    noteBoundFramebuffers();
    current_ = &data->target;
    fbo::bindFramebuffer(GL_DRAW_FRAMEBUFFER, state().drawFramebuffer);
    fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, state().readFramebuffer);
}

void ShaderBackend::useWindow(OffscreenTarget& target) {
    flushBatch();
    // Besides the null check the target plays no part: whichever offscreen target is current, the
    // window takes over.
    if (!offscreenOf(target) || current_ == &window_) return;
    noteBoundFramebuffers();
    current_ = &window_;
    fbo::bindFramebuffer(GL_DRAW_FRAMEBUFFER, state().drawFramebuffer);
    fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, state().readFramebuffer);
}

void ShaderBackend::releaseOffscreen(OffscreenTarget& target) {
    flushBatch();
    OffscreenData* data = offscreenOf(target);
    if (!data) return;
    if (current_ == &data->target) {
        // The bindings are not noted in this case, because they name the framebuffer about to be
        // deleted. The window's own, noted when it was left, are bound below.
        current_ = &window_;
    } else {
        noteBoundFramebuffers();
    }
    platform::deleteFramebufferTarget(data->framebuffer);
    fbo::bindFramebuffer(GL_DRAW_FRAMEBUFFER, state().drawFramebuffer);
    fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, state().readFramebuffer);
    // current_ no longer points into this object by now, so state() stays valid.
    delete data;
    target = OffscreenTarget{};
}

// ---- Queries -----------------------------------------------------------------------------

SizeLimits ShaderBackend::sizeLimits() {
    SizeLimits limits;
    gl3::getIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxTexture);
    gl3::getIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limits.maxRenderbuffer);
    // GL writes two values for this query, width and height, so it needs an array.
    GLint viewport[2] = {0, 0};
    gl3::getIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    limits.maxViewportWidth = viewport[0];
    limits.maxViewportHeight = viewport[1];
    return limits;
}

std::string ShaderBackend::rendererName() {
    const auto* name = reinterpret_cast<const char*>(gl3::getString(GL_RENDERER));
    // GL can return null here, and a std::string must not be built from that.
    return name ? name : "";
}

// ---- Box filter --------------------------------------------------------------------------

bool ShaderBackend::createBoxFilter(BoxFilter& filter, std::string& error) {
    filter = BoxFilter{};
    std::string log;
    const std::string header = shaderHeader(dialect_);
    const ShaderProgram program = buildShaderProgram({header + kBoxFilterVertex, header + kBoxFilterFragment}, log);
    if (!program.program) {
        error = "the GL driver cannot build the box filter: " + log;
        return false;
    }
    // Only the program's name is kept, so drawBoxFiltered looks the uniform locations up itself.
    // When the build fails the filter stays empty and the error carries the build log.
    filter.program = program.program;
    return true;
}

void ShaderBackend::deleteBoxFilter(BoxFilter& filter) {
    if (filter.program) gl3::deleteProgram(filter.program);
    filter = BoxFilter{};
}

// Draws the source picture reduced by factor into the given rectangle of the current target. It
// uses the filter's own program and so bypasses prepareDraw, yet blending, depth test and scissor
// still follow the tracked state.
void ShaderBackend::drawBoxFiltered(const BoxFilter& filter, Name texture, int factor, int x, int y, int width,
                                    int height, int sourceWidth, int sourceHeight) {
    flushBatch();
    state().boundTexture = texture;
    // Both this and the bound texture stay changed afterwards; a caller that needs its former
    // viewport or texture must set it again.
    state().viewport = {x, y, width, height};
    applyNativeState(true);
    gl3::useProgram(filter.program);
    gl3::activeTexture(GL_TEXTURE0);
    gl3::bindTexture(GL_TEXTURE_2D, texture);
    gl3::uniform1i(gl3::getUniformLocation(filter.program, "picture"), 0);
    gl3::uniform1i(gl3::getUniformLocation(filter.program, "factor"), factor);
    // gl_FragCoord counts from the corner of the framebuffer, so the shader subtracts the
    // rectangle's corner to start its blocks at 0.
    gl3::uniform2f(gl3::getUniformLocation(filter.program, "origin"), static_cast<float>(x), static_cast<float>(y));
    gl3::uniform2f(gl3::getUniformLocation(filter.program, "texel"), 1.0f / static_cast<float>(sourceWidth),
                   1.0f / static_cast<float>(sourceHeight));
    // Clip coordinates from -1 to 1 fill the viewport set above, so the rectangle's size comes
    // from there.
    drawClipRectangle(-1, -1, 1, 1);
}

}  // namespace draw
