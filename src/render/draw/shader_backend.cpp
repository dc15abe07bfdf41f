/*
 * Records the fixed-function drawing words as plain CPU state, gathers vertices between begin()
 * and end(), and hands each finished primitive to drawPrimitive(). Most words that change state
 * follow one path: if a display list is being compiled the word is kept for replay and nothing
 * else happens, otherwise queued drawing is flushed and the new value is stored in the current
 * target's state. The order matters, because queued vertices are drawn with whatever state holds
 * at the flush, so a value stored before it would change drawing already given. Words that only
 * feed later vertices, such as the normal, store without flushing.
 */
#include "render/draw/shader_backend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/gl3_entry_points.h"

namespace draw {

namespace {

// The enum value is used directly as the position in the state's enabled array, so each Cap needs
// a slot there.
std::size_t capIndex(Cap cap) { return static_cast<std::size_t>(cap); }

}  // namespace

// A word that changes the state: what is queued is drawn first, with the state it was given with.
#define HALVEX_RECORD_STATE(...)                    \
    if (recorded([=, this] { __VA_ARGS__; })) return; \
    flushBatch()
// A word that changes only what queued additive layers keep for themselves (the matrices) or
// set for their own pass (the blend function): they stay queued.
#define HALVEX_RECORD_TRANSFORM(...)                \
    if (recorded([=, this] { __VA_ARGS__; })) return; \
    flushVertices()

// A GL context must be current here. The tracked state is seeded from what the context really has,
// so the first draw or clear does not move the viewport or switch framebuffers.
ShaderBackend::ShaderBackend(ShaderDialect dialect) : dialect_(dialect), programs_(dialect) {
    GLint box[4] = {0, 0, 0, 0};
    gl3::getIntegerv(GL_VIEWPORT, box);
    window_.state.viewport = {box[0], box[1], box[2], box[3]};
    // The scissor starts as the whole viewport, as in a fresh GL context.
    window_.state.scissor = window_.state.viewport;
    initialViewport_ = window_.state.viewport;
    GLint draw = 0, read = 0;
    // The bindings are read rather than taken as 0, since the framebuffer bound at the start may
    // have another name.
    gl3::getIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    gl3::getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    window_.state.drawFramebuffer = static_cast<Name>(draw);
    window_.state.readFramebuffer = static_cast<Name>(read);

    // A failed query leaves the variable as it was, so one unit is the fallback.
    GLint units = 1;
    gl3::getIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    maxLayerTextures_ = std::clamp(static_cast<int>(units), 1, kMaxMergedTextures);
    // Varying vectors for the merged layers, one kept spare for the position.
    GLint varyings = 60;
    // The limit counts single components and a vector takes four: 60 gives 60 / 4 - 1 = 14
    // vectors, then held between 1 and kMaxMergedLayers.
    gl3::getIntegerv(GL_MAX_VARYING_COMPONENTS, &varyings);
    maxLayerVaryings_ = std::clamp(static_cast<int>(varyings) / 4 - 1, 1, kMaxMergedLayers);

    gl3::genVertexArrays(1, &vertexArray_);
    gl3::genBuffers(1, &vertexBuffer_);
    // The vertex array must be bound before the attributes are set, and the buffer before each
    // pointer call: GL stores in the vertex array both the layout and the buffer bound at that
    // moment.
    gl3::bindVertexArray(vertexArray_);
    gl3::bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    constexpr GLsizei stride = sizeof(StreamVertex);
    auto attribute = [](GLuint slot, GLint size, std::size_t offset) {
        gl3::enableVertexAttribArray(slot);
        // With a buffer bound, the pointer argument is a byte offset into it, not an address.
        gl3::vertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    // The first four attributes sit in the ShaderVertex nested in StreamVertex, so their offsets
    // are the sum of the two; the last two belong to StreamVertex itself.
    attribute(kAttributePosition, 3, offsetof(StreamVertex, vertex) + offsetof(ShaderVertex, position));
    attribute(kAttributeColor, 4, offsetof(StreamVertex, vertex) + offsetof(ShaderVertex, color));
    attribute(kAttributeNormal, 3, offsetof(StreamVertex, vertex) + offsetof(ShaderVertex, normal));
    attribute(kAttributeTexCoord, 2, offsetof(StreamVertex, vertex) + offsetof(ShaderVertex, texCoord));
    attribute(kAttributeOther, 3, offsetof(StreamVertex, other));
    attribute(kAttributeCorner, 2, offsetof(StreamVertex, corner));
}

// Deletes GL objects, so the context they were made in must still be current.
ShaderBackend::~ShaderBackend() {
    programs_.release();
    // A MergedProgram starts with program 0, so only entries that hold a real program are deleted.
    for (auto& [key, merged] : mergedPrograms_)
        if (merged.program) gl3::deleteProgram(merged.program);
    if (boxFilterProgram_) gl3::deleteProgram(boxFilterProgram_);
    for (auto& [name, list] : lists_) releaseList(list);
    releaseCoarseSum();
    if (vertexBuffer_) gl3::deleteBuffers(1, &vertexBuffer_);
    if (vertexArray_) gl3::deleteVertexArrays(1, &vertexArray_);
}

// Returns true when the word went into the list, and the caller must then leave at once without
// touching the state. Outside a list it returns false and the caller does the work itself.
bool ShaderBackend::recorded(std::function<void()> word) {
    if (!compiling_) return false;
    recordWord(recorder_, std::move(word));
    return true;
}

// ---- Primitives --------------------------------------------------------------------------

void ShaderBackend::begin(Primitive primitive) {
    if (compiling_) {
        recordBegin(recorder_, primitive);
        return;
    }
    // Nothing is flushed here, so primitives that follow one another under the same state can
    // still share one draw.
    inPrimitive_ = true;
    primitive_ = primitive;
    pending_.clear();
}

void ShaderBackend::end() {
    if (compiling_) {
        if (!recorder_.inPrimitive) {
            recordWord(recorder_, [this] { end(); });  // ends the primitive open at the call
            return;
        }
        // The attributes set inside the primitive are replayed after it, their last values
        // only: what the current attributes are once the list has been called.
        const unsigned set = recordEnd(recorder_);
        // A copy, because the words below run when the list is called, long after the recorder has
        // moved on to other vertices.
        const ShaderVertex last = recorder_.current;
        // Only attributes set inside the primitive are replayed; the others stay as they are at
        // the call.
        if (set & kInheritColor)
            recordWord(recorder_, [=, this] { color4(last.color[0], last.color[1], last.color[2], last.color[3]); });
        if (set & kInheritNormal)
            recordWord(recorder_, [=, this] { normal(last.normal[0], last.normal[1], last.normal[2]); });
        if (set & kInheritTexCoord)
            recordWord(recorder_, [=, this] { texCoord(last.texCoord[0], last.texCoord[1]); });
        return;
    }
    // An end() with no primitive open does nothing.
    if (!inPrimitive_) return;
    inPrimitive_ = false;
    drawPrimitive(primitive_, pending_);
    // Clearing keeps the vector's storage, so the next primitive usually needs no new allocation.
    pending_.clear();
}

void ShaderBackend::vertex(float x, float y, float z) {
    if (compiling_) {
        // When the recorder does not take the vertex, it is kept as a word and goes to whatever
        // primitive is open when the list is called.
        if (!recordVertex(recorder_, x, y, z)) recordWord(recorder_, [=, this] { vertex(x, y, z); });
        return;
    }
    // A vertex outside begin() and end() is dropped.
    if (!inPrimitive_) return;
    // The vertex takes its own copy of the current colour, normal and texture coordinate, so
    // changing them later affects only the vertices that follow.
    ShaderVertex v = state().current;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    pending_.push_back(v);
}

// Recording and colour material are handled in color4(), with alpha 1.
void ShaderBackend::color3(float r, float g, float b) { color4(r, g, b, 1.0f); }

void ShaderBackend::color4(float r, float g, float b, float a) {
    if (compiling_) {
        if (!recordColor(recorder_, r, g, b, a)) recordWord(recorder_, [=, this] { color4(r, g, b, a); });
        return;
    }
    ShaderState& s = state();
    // Without colour material no flush is needed, as each queued vertex carries its own colour.
    // With it, the material is state shared by the whole batch and must not change under queued
    // vertices.
    if (s.isOn(Cap::ColorMaterial)) flushBatch();  // the material follows the colour
    s.current.color[0] = r;
    s.current.color[1] = g;
    s.current.color[2] = b;
    s.current.color[3] = a;
    // Colour material: the tracked material colours follow the current colour.
    if (s.isOn(Cap::ColorMaterial)) {
        if (s.colorMaterialAmbient) s.materialAmbient = {r, g, b, a};
        if (s.colorMaterialDiffuse) s.materialDiffuse = {r, g, b, a};
    }
}

void ShaderBackend::normal(float x, float y, float z) {
    if (compiling_) {
        if (!recordNormal(recorder_, x, y, z)) recordWord(recorder_, [=, this] { normal(x, y, z); });
        return;
    }
    // Kept exactly as given, with no scaling to unit length, and with no flush because vertices
    // copy it.
    ShaderVertex& c = state().current;
    c.normal[0] = x;
    c.normal[1] = y;
    c.normal[2] = z;
}

void ShaderBackend::texCoord(float s, float t) {
    if (compiling_) {
        if (!recordTexCoord(recorder_, s, t)) recordWord(recorder_, [=, this] { texCoord(s, t); });
        return;
    }
    state().current.texCoord[0] = s;
    state().current.texCoord[1] = t;
}

// ---- Matrices ----------------------------------------------------------------------------

void ShaderBackend::matrixMode(MatrixMode mode) {
    HALVEX_RECORD_TRANSFORM(matrixMode(mode));
    // The mode picks the stack that the matrix words after it work on.
    state().matrixMode = mode;
}
void ShaderBackend::loadIdentity() {
    HALVEX_RECORD_TRANSFORM(loadIdentity());
    state().top() = identityMatrix();
}
void ShaderBackend::pushMatrix() {
    HALVEX_RECORD_TRANSFORM(pushMatrix());
    std::vector<Matrix4f>& stack = state().stack();
    // Pushing an element of the vector onto itself is allowed: push_back copies it correctly even
    // when the storage has to grow.
    stack.push_back(stack.back());
}
void ShaderBackend::popMatrix() {
    HALVEX_RECORD_TRANSFORM(popMatrix());
    std::vector<Matrix4f>& stack = state().stack();
    // The last matrix is never popped, so back() has something to return; a pop too many is
    // ignored.
    if (stack.size() > 1) stack.pop_back();
}
void ShaderBackend::loadMatrix(const float m[16]) {
    Matrix4f copy;
    // Copied before recording, so that the list holds the sixteen values and not the caller's
    // pointer, which may be gone by the time it is called.
    std::copy(m, m + 16, copy.begin());
    HALVEX_RECORD_TRANSFORM(loadMatrix(copy.data()));
    state().top() = copy;
}
void ShaderBackend::translate(float x, float y, float z) {
    HALVEX_RECORD_TRANSFORM(translate(x, y, z));
    // The result replaces only the top matrix; copies saved by pushMatrix() stay as they were.
    // rotate() and scale() work the same way.
    state().top() = translated(state().top(), x, y, z);
}
void ShaderBackend::rotate(float degrees, float x, float y, float z) {
    HALVEX_RECORD_TRANSFORM(rotate(degrees, x, y, z));
    state().top() = rotated(state().top(), degrees, x, y, z);
}
void ShaderBackend::scale(float x, float y, float z) {
    HALVEX_RECORD_TRANSFORM(scale(x, y, z));
    state().top() = scaled(state().top(), x, y, z);
}
void ShaderBackend::perspective(double fovyDegrees, double aspect, double zNear, double zFar) {
    HALVEX_RECORD_TRANSFORM(perspective(fovyDegrees, aspect, zNear, zFar));
    // Applied to the matrix already on top rather than replacing it, so a plain projection needs
    // loadIdentity() first.
    state().top() = perspectiveApplied(state().top(), fovyDegrees, aspect, zNear, zFar);
}
void ShaderBackend::lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
                           double upX, double upY, double upZ) {
    HALVEX_RECORD_TRANSFORM(lookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ));
    state().top() = lookAtApplied(state().top(), eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
}
void ShaderBackend::getModelViewMatrix(float m[16]) {
    // Reads the model-view stack whatever the matrix mode is. It is not recorded: while a list is
    // compiled it answers with the present state, without the matrix words kept in that list.
    const Matrix4f& top = state().modelView.back();
    std::copy(top.begin(), top.end(), m);
}
void ShaderBackend::getProjectionMatrix(float m[16]) {
    const Matrix4f& top = state().projection.back();
    std::copy(top.begin(), top.end(), m);
}

// ---- Switches and fixed state ------------------------------------------------------------

void ShaderBackend::enable(Cap cap) {
    HALVEX_RECORD_STATE(enable(cap));
    ShaderState& s = state();
    s.enabled[capIndex(cap)] = true;
    // Switching colour material on hands the current colour to the tracked material at once,
    // without waiting for the next color4().
    if (cap == Cap::ColorMaterial) {
        const float* c = s.current.color;
        if (s.colorMaterialAmbient) s.materialAmbient = {c[0], c[1], c[2], c[3]};
        if (s.colorMaterialDiffuse) s.materialDiffuse = {c[0], c[1], c[2], c[3]};
    }
}
void ShaderBackend::disable(Cap cap) {
    HALVEX_RECORD_STATE(disable(cap));
    state().enabled[capIndex(cap)] = false;
}
bool ShaderBackend::isEnabled(Cap cap) { return state().isOn(cap); }
void ShaderBackend::blendFunc(Blend source, Blend destination) {
    // Uses the lighter flush: queued vertices need the old blend function, but additive layers set
    // their own and can stay queued.
    HALVEX_RECORD_TRANSFORM(blendFunc(source, destination));
    state().blendSource = source;
    state().blendDestination = destination;
}
void ShaderBackend::depthMask(bool write) {
    HALVEX_RECORD_STATE(depthMask(write));
    state().depthWrite = write;
}
void ShaderBackend::depthFunc(Compare compare) {
    HALVEX_RECORD_STATE(depthFunc(compare));
    // Just two comparisons are told apart: a value other than LessEqual is taken as GreaterEqual.
    // alphaFunc() does the same.
    state().depthCompare = compare == Compare::LessEqual ? DepthCompare::LessEqual : DepthCompare::GreaterEqual;
}
void ShaderBackend::colorMask(bool red, bool green, bool blue, bool alpha) {
    HALVEX_RECORD_STATE(colorMask(red, green, blue, alpha));
    state().colorWrite = {red, green, blue, alpha};
}
void ShaderBackend::alphaFunc(Compare compare, float reference) {
    HALVEX_RECORD_STATE(alphaFunc(compare, reference));
    state().alphaCompare = compare == Compare::LessEqual ? AlphaCompare::LessEqual : AlphaCompare::GreaterEqual;
    // Held to 0..1 as GL does, so a reference of 1.5 is kept as 1.
    state().alphaReference = std::clamp(reference, 0.0f, 1.0f);
}
void ShaderBackend::cullFace(Face face) {
    HALVEX_RECORD_STATE(cullFace(face));
    state().cullFace = face;
}
void ShaderBackend::polygonMode(Face face, PolygonMode mode) {
    HALVEX_RECORD_STATE(polygonMode(face, mode));
    // Front changes the front mode alone and Back the back mode alone; a face that is neither
    // passes both tests and sets both.
    if (face != Face::Back) state().frontMode = mode;
    if (face != Face::Front) state().backMode = mode;
}
void ShaderBackend::polygonOffset(float factor, float units) {
    HALVEX_RECORD_STATE(polygonOffset(factor, units));
    state().offsetFactor = factor;
    state().offsetUnits = units;
}
void ShaderBackend::shadeModel(ShadeModel model) {
    HALVEX_RECORD_STATE(shadeModel(model));
    state().shadeModel = model;
}
void ShaderBackend::lineWidth(float width) {
    HALVEX_RECORD_STATE(lineWidth(width));
    // A width of zero or less is ignored and the former one stays; pointSize() follows the same
    // rule.
    if (width > 0.0f) state().lineWidth = width;
}
void ShaderBackend::pointSize(float size) {
    HALVEX_RECORD_STATE(pointSize(size));
    if (size > 0.0f) state().pointSize = size;
}
void ShaderBackend::hint(Hint, HintMode) {
    // Shaders interpolate with perspective and fog per fragment whatever the hint.
}
void ShaderBackend::viewport(int x, int y, int width, int height) {
    HALVEX_RECORD_STATE(viewport(x, y, width, height));
    // Only noted here, with no GL call; the scissor below is kept the same way.
    state().viewport = {x, y, width, height};
}
void ShaderBackend::scissor(int x, int y, int width, int height) {
    HALVEX_RECORD_STATE(scissor(x, y, width, height));
    state().scissor = {x, y, width, height};
}
void ShaderBackend::clearColor(float r, float g, float b, float a) {
    HALVEX_RECORD_STATE(clearColor(r, g, b, a));
    state().clearColor = {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f),
                          std::clamp(a, 0.0f, 1.0f)};
}
void ShaderBackend::clearDepth(double depth) {
    HALVEX_RECORD_STATE(clearDepth(depth));
    state().clearDepth = std::clamp(depth, 0.0, 1.0);
}
void ShaderBackend::clear(ClearMask mask) {
    HALVEX_RECORD_STATE(clear(mask));
    const ShaderState& s = state();
    // GL's own clear obeys the scissor and the colour and depth write masks, so the tracked state
    // has to reach GL before it.
    applyNativeState(true);
    GLbitfield bits = 0;
    if (mask & ClearMask::ColorBufferBit) {
        gl3::clearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (mask & ClearMask::DepthBufferBit) {
        // OpenGL ES has only the float form of this call, while desktop GL 3.3 core is given the
        // double.
        if (dialect_ == ShaderDialect::GlslEs300) {
            gl3::clearDepthf(static_cast<float>(s.clearDepth));
        } else {
            gl3::clearDepth(s.clearDepth);
        }
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    gl3::clear(bits);
}
void ShaderBackend::pushAttrib(AttribGroup group) {
    HALVEX_RECORD_STATE(pushAttrib(group));
    // Saves the whole state with the group beside it; the group matters only on the way back, when
    // restoreAttributes() uses it. The stack belongs to the current target, so each target's
    // pushes and pops must balance on their own.
    current_->attribStack.emplace_back(group, state());
}
void ShaderBackend::popAttrib() {
    HALVEX_RECORD_STATE(popAttrib());
    // A pop with nothing saved leaves the state alone.
    if (current_->attribStack.empty()) return;
    // Moved into a local before pop_back(), which destroys the stack's entry.
    auto [group, saved] = std::move(current_->attribStack.back());
    current_->attribStack.pop_back();
    restoreAttributes(group, saved, state());
}
// Client state is not part of a display list, so this runs at once even while one is compiled.
// Only the pixel-store settings are saved, whatever the group, and queued vertices do not depend
// on them, so nothing is flushed.
void ShaderBackend::pushClientAttrib(ClientAttribGroup) { current_->clientStack.push_back(state().pixelStore); }
void ShaderBackend::popClientAttrib() {
    if (current_->clientStack.empty()) return;
    state().pixelStore = current_->clientStack.back();
    current_->clientStack.pop_back();
}

// ---- Fog, light, material ----------------------------------------------------------------

void ShaderBackend::fogMode(FogMode mode) {
    HALVEX_RECORD_STATE(fogMode(mode));
    state().fogExp2 = mode == FogMode::Exp2;
}
void ShaderBackend::fogColor(const float rgba[4]) {
    // As in loadMatrix(), the values are copied so that a recorded word does not keep the caller's
    // pointer; the other words taking an array do likewise.
    const std::array<float, 4> c{rgba[0], rgba[1], rgba[2], rgba[3]};
    HALVEX_RECORD_STATE(fogColor(c.data()));
    for (int i = 0; i < 4; ++i) state().fogColor[i] = std::clamp(c[i], 0.0f, 1.0f);
}
void ShaderBackend::fogDensity(float density) {
    HALVEX_RECORD_STATE(fogDensity(density));
    state().fogDensity = density;
}
void ShaderBackend::fogStart(float start) {
    HALVEX_RECORD_STATE(fogStart(start));
    state().fogStart = start;
}
void ShaderBackend::fogEnd(float end) {
    HALVEX_RECORD_STATE(fogEnd(end));
    state().fogEnd = end;
}
void ShaderBackend::lightPosition(const float position[4]) {
    const std::array<float, 4> p{position[0], position[1], position[2], position[3]};
    HALVEX_RECORD_STATE(lightPosition(p.data()));
    // The position is turned into eye coordinates with the model-view matrix of this moment, so
    // later matrix words do not move the light. In a list, the matrix is the one in force when the
    // list is called.
    state().lightEyePosition = transformPoint(state().modelView.back(), p);
}
void ShaderBackend::lightModelAmbient(const float rgba[4]) {
    const std::array<float, 4> c{rgba[0], rgba[1], rgba[2], rgba[3]};
    HALVEX_RECORD_STATE(lightModelAmbient(c.data()));
    state().sceneAmbient = c;
}
void ShaderBackend::colorMaterial(Face face, MaterialColor which) {
    HALVEX_RECORD_STATE(colorMaterial(face, which));
    ShaderState& s = state();
    // At most one of the two is tracked: choosing Diffuse stops the ambient colour from following,
    // which then keeps its last value. The face is not looked at.
    s.colorMaterialAmbient = which == MaterialColor::Ambient;
    s.colorMaterialDiffuse = which == MaterialColor::Diffuse;
    // As in enable(), the newly tracked colour takes the current colour straight away if colour
    // material is already on.
    if (s.isOn(Cap::ColorMaterial)) {
        const float* c = s.current.color;
        if (s.colorMaterialAmbient) s.materialAmbient = {c[0], c[1], c[2], c[3]};
        if (s.colorMaterialDiffuse) s.materialDiffuse = {c[0], c[1], c[2], c[3]};
    }
}
void ShaderBackend::material(Face face, MaterialColor which, const float rgba[4]) {
    const std::array<float, 4> c{rgba[0], rgba[1], rgba[2], rgba[3]};
    HALVEX_RECORD_STATE(material(face, which, c.data()));
    // Tested after the macro, so a back material is still recorded in a list and still flushes the
    // queue, but changes nothing.
    if (face == Face::Back) return;  // one-sided lighting never shows the back material
    (which == MaterialColor::Ambient ? state().materialAmbient : state().materialDiffuse) = c;
}

#undef HALVEX_RECORD
#undef HALVEX_RECORD_STATE
#undef HALVEX_RECORD_TRANSFORM

}  // namespace draw
