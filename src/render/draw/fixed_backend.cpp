/*
 * Turns each drawing word into OpenGL, GLU or extension calls on whichever context is current,
 * after small helpers translate the layer's enums into GL constants. Drawing state lives in the GL
 * context, and the objects behind reads, off-screen targets and filters are kept in the structs
 * callers pass in. Off-screen work runs through createOffscreen, optional growth, useOffscreen,
 * useWindow and finally releaseOffscreen, with flushes ahead of the switches between drawing
 * targets so that changes to shared objects get through. Delayed reads go through a pixel pack
 * buffer, and supersampled pictures are averaged by a fragment shader.
 */
#include "render/draw/fixed_backend.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gl_entry_points.h"
#include "platform/window.h"
#include "render/draw/pixel_rows.h"

namespace draw {

namespace {

// The switches in these helpers have no default, so a compiler can warn when an enumerator is left
// out. The return after the switch serves only a value outside the listed ones.
GLenum glPrimitive(Primitive primitive) {
    switch (primitive) {
    case Primitive::Points: return GL_POINTS;
    case Primitive::Triangles: return GL_TRIANGLES;
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
    case Primitive::Quads: return GL_QUADS;
    case Primitive::QuadStrip: return GL_QUAD_STRIP;
    }
    return GL_POINTS;
}

// One table for enable, disable and isEnabled, so the three agree on what a Cap means. The texture
// switches, such as Texture2D and TextureGenS, belong to the active texture unit, so activeTexture
// has to come first.
GLenum glCap(Cap cap) {
    switch (cap) {
    case Cap::AlphaTest: return GL_ALPHA_TEST;
    case Cap::Blend: return GL_BLEND;
    case Cap::ColorMaterial: return GL_COLOR_MATERIAL;
    case Cap::CullFace: return GL_CULL_FACE;
    case Cap::DepthTest: return GL_DEPTH_TEST;
    case Cap::Dither: return GL_DITHER;
    case Cap::Fog: return GL_FOG;
    case Cap::IndexLogicOp: return GL_INDEX_LOGIC_OP;
    case Cap::Light0: return GL_LIGHT0;
    case Cap::Lighting: return GL_LIGHTING;
    case Cap::PolygonOffsetFill: return GL_POLYGON_OFFSET_FILL;
    case Cap::ScissorTest: return GL_SCISSOR_TEST;
    case Cap::StencilTest: return GL_STENCIL_TEST;
    case Cap::Texture1D: return GL_TEXTURE_1D;
    case Cap::Texture2D: return GL_TEXTURE_2D;
    case Cap::TextureGenS: return GL_TEXTURE_GEN_S;
    case Cap::TextureGenT: return GL_TEXTURE_GEN_T;
    }
    return GL_BLEND;
}

GLenum glBlend(Blend factor) {
    switch (factor) {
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

GLenum glCompare(Compare compare) { return compare == Compare::LessEqual ? GL_LEQUAL : GL_GEQUAL; }

GLenum glFace(Face face) {
    switch (face) {
    case Face::Front: return GL_FRONT;
    case Face::Back: return GL_BACK;
    case Face::FrontAndBack: return GL_FRONT_AND_BACK;
    }
    return GL_FRONT;
}

GLenum glMaterialColor(MaterialColor which) { return which == MaterialColor::Ambient ? GL_AMBIENT : GL_DIFFUSE; }

GLenum glPixelStore(PixelStore param) {
    switch (param) {
    case PixelStore::PackAlignment: return GL_PACK_ALIGNMENT;
    case PixelStore::PackRowLength: return GL_PACK_ROW_LENGTH;
    case PixelStore::PackSkipRows: return GL_PACK_SKIP_ROWS;
    case PixelStore::PackSkipPixels: return GL_PACK_SKIP_PIXELS;
    case PixelStore::PackSwapBytes: return GL_PACK_SWAP_BYTES;
    case PixelStore::PackLsbFirst: return GL_PACK_LSB_FIRST;
    case PixelStore::UnpackAlignment: return GL_UNPACK_ALIGNMENT;
    }
    return GL_PACK_ALIGNMENT;
}

GLenum glPixelFormat(PixelFormat format) { return format == PixelFormat::Rgb ? GL_RGB : GL_RGBA; }

GLboolean glBool(bool value) { return value ? GL_TRUE : GL_FALSE; }

// What the fixed backend keeps for an off-screen target.
struct OffscreenContext {
    void* context = nullptr;        // the target's GL context
    platform::FramebufferTarget fb;  // bound whenever the context is current
    void* window = nullptr;         // the window both contexts are made current on
    void* windowContext = nullptr;  // the context that was current at creation (the window's)
};

// Null until createOffscreen has stored its record, which the functions below take as a target not
// made. The record is heap-allocated and belongs to the target until releaseOffscreen deletes it.
OffscreenContext* offscreenOf(const OffscreenTarget& target) {
    return static_cast<OffscreenContext*>(target.backendData);
}

// Averages the factor x factor block of the picture texture behind each frame pixel. The
// texture is sampled at texel centres with nearest filtering, so every texel counts once.
constexpr const char* kBoxFilterSource = R"(#version 120
uniform sampler2D picture;
uniform int factor;
uniform vec2 origin;
uniform vec2 texel;
void main() {
    vec2 block = floor(gl_FragCoord.xy - origin) * float(factor);
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            if (i < factor && j < factor)
                sum += texture2D(picture, (block + vec2(float(i), float(j)) + 0.5) * texel);
    gl_FragColor = sum / float(factor * factor);
}
)";

}  // namespace

void FixedBackend::begin(Primitive primitive) { glBegin(glPrimitive(primitive)); }
void FixedBackend::end() { glEnd(); }
void FixedBackend::vertex(float x, float y, float z) { glVertex3f(x, y, z); }
void FixedBackend::color3(float r, float g, float b) { glColor3f(r, g, b); }
void FixedBackend::color4(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void FixedBackend::normal(float x, float y, float z) { glNormal3f(x, y, z); }
void FixedBackend::texCoord(float s, float t) { glTexCoord2f(s, t); }

void FixedBackend::matrixMode(MatrixMode mode) {
    glMatrixMode(mode == MatrixMode::ModelView ? GL_MODELVIEW
                 : mode == MatrixMode::Projection ? GL_PROJECTION
                                                  : GL_TEXTURE);
}
void FixedBackend::loadIdentity() { glLoadIdentity(); }
void FixedBackend::pushMatrix() { glPushMatrix(); }
void FixedBackend::popMatrix() { glPopMatrix(); }
void FixedBackend::loadMatrix(const float m[16]) { glLoadMatrixf(m); }
void FixedBackend::translate(float x, float y, float z) { glTranslatef(x, y, z); }
void FixedBackend::rotate(float degrees, float x, float y, float z) { glRotatef(degrees, x, y, z); }
void FixedBackend::scale(float x, float y, float z) { glScalef(x, y, z); }
void FixedBackend::perspective(double fovyDegrees, double aspect, double zNear, double zFar) {
    gluPerspective(fovyDegrees, aspect, zNear, zFar);
}
void FixedBackend::lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
                          double upX, double upY, double upZ) {
    gluLookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
}
void FixedBackend::getModelViewMatrix(float m[16]) { glGetFloatv(GL_MODELVIEW_MATRIX, m); }
void FixedBackend::getProjectionMatrix(float m[16]) { glGetFloatv(GL_PROJECTION_MATRIX, m); }

void FixedBackend::enable(Cap cap) { glEnable(glCap(cap)); }
void FixedBackend::disable(Cap cap) { glDisable(glCap(cap)); }
bool FixedBackend::isEnabled(Cap cap) { return glIsEnabled(glCap(cap)) == GL_TRUE; }
void FixedBackend::blendFunc(Blend source, Blend destination) { glBlendFunc(glBlend(source), glBlend(destination)); }
void FixedBackend::depthMask(bool write) { glDepthMask(glBool(write)); }
void FixedBackend::depthFunc(Compare compare) { glDepthFunc(glCompare(compare)); }
void FixedBackend::colorMask(bool red, bool green, bool blue, bool alpha) {
    glColorMask(glBool(red), glBool(green), glBool(blue), glBool(alpha));
}
void FixedBackend::alphaFunc(Compare compare, float reference) { glAlphaFunc(glCompare(compare), reference); }
void FixedBackend::cullFace(Face face) { glCullFace(glFace(face)); }
void FixedBackend::polygonMode(Face face, PolygonMode mode) {
    glPolygonMode(glFace(face), mode == PolygonMode::Line ? GL_LINE : GL_FILL);
}
void FixedBackend::polygonOffset(float factor, float units) { glPolygonOffset(factor, units); }
void FixedBackend::shadeModel(ShadeModel model) { glShadeModel(model == ShadeModel::Flat ? GL_FLAT : GL_SMOOTH); }
void FixedBackend::lineWidth(float width) { glLineWidth(width); }
void FixedBackend::pointSize(float size) { glPointSize(size); }
void FixedBackend::hint(Hint target, HintMode mode) {
    glHint(target == Hint::Fog ? GL_FOG_HINT : GL_PERSPECTIVE_CORRECTION_HINT,
           mode == HintMode::Nicest ? GL_NICEST : GL_DONT_CARE);
}
void FixedBackend::viewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }
void FixedBackend::scissor(int x, int y, int width, int height) { glScissor(x, y, width, height); }
void FixedBackend::clearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void FixedBackend::clearDepth(double depth) { glClearDepth(depth); }
// Builds GL's bits one by one, so mask bits other than colour and depth are dropped and an empty
// mask clears nothing. GL applies an enabled scissor test and the write masks to a clear: after
// depthMask(false) the depth buffer stays as it was.
void FixedBackend::clear(ClearMask mask) {
    GLbitfield bits = 0;
    if (mask & ColorBufferBit) bits |= GL_COLOR_BUFFER_BIT;
    if (mask & DepthBufferBit) bits |= GL_DEPTH_BUFFER_BIT;
    glClear(bits);
}
void FixedBackend::pushAttrib(AttribGroup group) {
    // The last choice saves the pixel mode, which holds the scales and biases that
    // resetPixelTransfer overwrites. Pushing that group first lets popAttrib bring them back.
    glPushAttrib(group == AttribGroup::All       ? GL_ALL_ATTRIB_BITS
                 : group == AttribGroup::Texture ? GL_TEXTURE_BIT
                                                 : GL_PIXEL_MODE_BIT);
}
void FixedBackend::popAttrib() { glPopAttrib(); }
// The group argument is not looked at: pixel store settings are what gets saved. They are client
// state, which pushAttrib does not cover even with All.
void FixedBackend::pushClientAttrib(ClientAttribGroup) { glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT); }
void FixedBackend::popClientAttrib() { glPopClientAttrib(); }

void FixedBackend::fogMode(FogMode) { glFogi(GL_FOG_MODE, GL_EXP2); }
void FixedBackend::fogColor(const float rgba[4]) { glFogfv(GL_FOG_COLOR, rgba); }
void FixedBackend::fogDensity(float density) { glFogf(GL_FOG_DENSITY, density); }
void FixedBackend::fogStart(float start) { glFogf(GL_FOG_START, start); }
void FixedBackend::fogEnd(float end) { glFogf(GL_FOG_END, end); }
// GL transforms the position by the model-view matrix in force at this call and stores the result,
// so the camera transform has to be loaded before it. With a fourth component of 0 the light is
// directional.
void FixedBackend::lightPosition(const float position[4]) { glLightfv(GL_LIGHT0, GL_POSITION, position); }
void FixedBackend::lightModelAmbient(const float rgba[4]) { glLightModelfv(GL_LIGHT_MODEL_AMBIENT, rgba); }
void FixedBackend::colorMaterial(Face face, MaterialColor which) {
    glColorMaterial(glFace(face), glMaterialColor(which));
}
void FixedBackend::material(Face face, MaterialColor which, const float rgba[4]) {
    glMaterialfv(glFace(face), glMaterialColor(which), rgba);
}

void FixedBackend::genTextures(int count, Name* names) { glGenTextures(count, names); }
void FixedBackend::deleteTextures(int count, const Name* names) { glDeleteTextures(count, names); }
void FixedBackend::bindTexture(Name texture) { glBindTexture(GL_TEXTURE_2D, texture); }
void FixedBackend::activeTexture(int unit) { glsl::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit)); }
void FixedBackend::texParameter(TexParam param, TexValue value) {
    const GLenum name = param == TexParam::MinFilter   ? GL_TEXTURE_MIN_FILTER
                        : param == TexParam::MagFilter ? GL_TEXTURE_MAG_FILTER
                        : param == TexParam::WrapS     ? GL_TEXTURE_WRAP_S
                                                       : GL_TEXTURE_WRAP_T;
    const GLint setting = value == TexValue::Nearest  ? GL_NEAREST
                          : value == TexValue::Linear ? GL_LINEAR
                                                      : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, name, setting);
}
void FixedBackend::texEnvMode(TexEnvMode mode) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode == TexEnvMode::Add ? GL_ADD : GL_MODULATE);
}
void FixedBackend::texGen(TexGenCoord coord, TexGenMode) {
    glTexGeni(coord == TexGenCoord::S ? GL_S : GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
}
void FixedBackend::texImage2D(InternalFormat internalFormat, int width, int height, PixelFormat format,
                              const void* pixels) {
    const GLint internal = internalFormat == InternalFormat::Components3   ? 3
                           : internalFormat == InternalFormat::Components4 ? 4
                                                                           : GL_RGBA8;
    // Only level 0 is given, so the texture stays incomplete under GL's default mipmapped
    // minifying filter; set MinFilter before drawing with it. Null pixels reserve storage without
    // filling it. Rows follow the unpack alignment: a row of 5 Rgb pixels is 15 bytes but is
    // stepped over as 16 at alignment 4.
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, glPixelFormat(format), GL_UNSIGNED_BYTE, pixels);
}
void FixedBackend::copyTexSubImage2D(int xOffset, int yOffset, int x, int y, int width, int height) {
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, xOffset, yOffset, x, y, width, height);
}
void FixedBackend::pixelStore(PixelStore param, int value) { glPixelStorei(glPixelStore(param), value); }
int FixedBackend::getPixelStore(PixelStore param) {
    GLint value = 0;
    glGetIntegerv(glPixelStore(param), &value);
    return value;
}
void FixedBackend::resetPixelTransfer() {
    // GL multiplies each channel by its scale and adds its bias during pixel transfers. Scale 1
    // and bias 0 with colour mapping off let bytes pass unchanged; leftover values would alter
    // both readPixels and texImage2D.
    glPixelTransferi(GL_MAP_COLOR, 0);
    glPixelTransferi(GL_RED_SCALE, 1);
    glPixelTransferi(GL_RED_BIAS, 0);
    glPixelTransferi(GL_GREEN_SCALE, 1);
    glPixelTransferi(GL_GREEN_BIAS, 0);
    glPixelTransferi(GL_BLUE_SCALE, 1);
    glPixelTransferi(GL_BLUE_BIAS, 0);
    glPixelTransferi(GL_ALPHA_SCALE, 1);
    glPixelTransferi(GL_ALPHA_BIAS, 0);
}
void FixedBackend::readPixels(int x, int y, int width, int height, PixelFormat format, void* pixels) {
    // Waits for the drawing to finish and returns rows from the bottom up, laid out by the pack
    // settings. With a buffer bound to GL_PIXEL_PACK_BUFFER the pointer would be taken as an
    // offset, so the pending-read functions must unbind theirs.
    glReadPixels(x, y, width, height, glPixelFormat(format), GL_UNSIGNED_BYTE, pixels);
}

namespace {

// Reads into buffer objects came with OpenGL 2.1, and before it as ARB_pixel_buffer_object.
bool hasPixelBufferObjects() {
    int major = 0;
    int minor = 0;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // A version text starting with 2.1 gives 2 and 1 and passes at once; one starting with 1.5
    // goes on to the extension list. Both strings are null when no context is current, and the
    // answer is then false.
    if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2 && (major > 2 || (major == 2 && minor >= 1)))
        return true;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_ARB_pixel_buffer_object") != nullptr;
}

int componentsOf(PixelFormat format) { return format == PixelFormat::Rgb ? 3 : 4; }

}  // namespace

bool FixedBackend::createPendingRead(PendingRead& read, int width, int height, PixelFormat format) {
    // Emptied first, so a false return leaves a read that deletePendingRead accepts. A buffer it
    // already held is not deleted here, so delete a read before creating it again.
    read = PendingRead{};
    if (width <= 0 || height <= 0 || !hasPixelBufferObjects()) return false;
    GLuint buffer = 0;
    pbo::genBuffers(1, &buffer);
    if (!buffer) return false;
    // The cast comes first so that the whole product is worked out in GLsizeiptr and not in int.
    // It counts rows without padding: 640 x 480 Rgb takes 921600 bytes.
    const auto bytes = static_cast<GLsizeiptr>(width) * height * componentsOf(format);
    pbo::bindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    pbo::bufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    pbo::bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    read.buffer = buffer;
    read.width = width;
    read.height = height;
    read.format = format;
    return true;
}

void FixedBackend::deletePendingRead(PendingRead& read) {
    if (read.buffer) pbo::deleteBuffers(1, &read.buffer);
    read = PendingRead{};
}

void FixedBackend::startRead(PendingRead& read, int x, int y) {
    // The pack settings still apply, and the buffer has room for unpadded rows only, so the caller
    // must have an alignment that adds no padding. A row of 5 Rgb pixels is 15 bytes: alignment 1
    // keeps it so, alignment 4 would step 16.
    pbo::bindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
    // With a pack buffer bound the last argument is an offset into it.
    glReadPixels(x, y, read.width, read.height, glPixelFormat(read.format), GL_UNSIGNED_BYTE, nullptr);
    pbo::bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

bool FixedBackend::finishRead(PendingRead& read, void* pixels) {
    pbo::bindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
    // Mapping waits until the started read has landed in the buffer, so the longer the gap after
    // startRead, the less it waits. A null result leaves pixels untouched and the function returns
    // false.
    const void* mapped = pbo::mapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    bool whole = false;
    if (mapped) {
        const int components = componentsOf(read.format);
        copyRowsTopFirst(static_cast<const uint8_t*>(mapped), components, read.width, read.height, components,
                         static_cast<uint8_t*>(pixels));
        // False when the buffer's contents were lost while mapped (a mode switch, say).
        whole = pbo::unmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
    }
    pbo::bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return whole;
}

Name FixedBackend::genLists(int count) { return glGenLists(count); }
// GL_COMPILE records without drawing; the commands take effect at callList. Some calls, such as
// genTextures and readPixels, run at once and are not recorded.
void FixedBackend::newList(Name list) { glNewList(list, GL_COMPILE); }
void FixedBackend::endList() { glEndList(); }
void FixedBackend::callList(Name list) { glCallList(list); }

void FixedBackend::bindFramebuffer(FramebufferBinding binding, Name framebuffer) {
    fbo::bindFramebuffer(binding == FramebufferBinding::Read   ? GL_READ_FRAMEBUFFER
                         : binding == FramebufferBinding::Draw ? GL_DRAW_FRAMEBUFFER
                                                               : GL_FRAMEBUFFER,
                         framebuffer);
}
// The argument is not looked at: attachment 0 is chosen. GL accepts that only with a framebuffer
// object bound for reading, as the window's framebuffer has no such attachment. The same holds for
// drawBuffer on the drawing side.
void FixedBackend::readBuffer(ColorBuffer) { glReadBuffer(GL_COLOR_ATTACHMENT0); }
void FixedBackend::drawBuffer(ColorBuffer) { glDrawBuffer(GL_COLOR_ATTACHMENT0); }
void FixedBackend::blitFramebuffer(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1,
                                   int dstY1) {
    fbo::blitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}
void FixedBackend::flush() { glFlush(); }

bool FixedBackend::createOffscreen(OffscreenTarget& target, int width, int height, std::string& error) {
    // What is current at this moment is recorded and becomes what useWindow returns to, so the
    // window's context must be current. The target must hold no earlier record, because its
    // pointer is overwritten further down.
    void* window = platform::currentWindow();
    void* windowContext = platform::currentContext();
    if (!window || !windowContext) {
        error = "no GL context is current on the show window";
        return false;
    }
    // Whatever the window context has queued must reach the shared objects first.
    glFlush();
    std::string detail;
    void* context = platform::createSharedContext(window, detail);
    if (!context) {
        error = "cannot create the second GL context (" + detail + ")";
        return false;
    }
    if (!platform::makeCurrent(window, context, detail)) {
        platform::deleteContext(context);
        error = "cannot make the second GL context current (" + detail + ")";
        return false;
    }
    platform::FramebufferTarget fb;
    // Framebuffer objects are not shared between contexts, so this must run while the new context
    // is current.
    if (!platform::createFramebufferTarget(fb, width, height)) {
        // The new context is still current here, so the window's takes over before the new one is
        // deleted.
        platform::makeCurrent(window, windowContext, detail);
        platform::deleteContext(context);
        error = "the driver cannot make a complete " + std::to_string(width) + "x" + std::to_string(height) +
                " RGBA8 + depth24/stencil8 framebuffer";
        return false;
    }
    target.backendData = new OffscreenContext{context, fb, window, windowContext};
    target.width = width;
    target.height = height;
    glFlush();
    platform::makeCurrent(window, windowContext, detail);
    return true;
}

bool FixedBackend::growOffscreen(OffscreenTarget& target, int width, int height) {
    OffscreenContext* offscreen = offscreenOf(target);
    // True also for a target never made, since there is nothing to enlarge.
    if (!offscreen || (width <= target.width && height <= target.height)) return true;
    // Each side keeps the larger value, so neither shrinks: an 800 x 600 target asked for 1024 x
    // 500 becomes 1024 x 600.
    width = std::max(width, target.width);
    height = std::max(height, target.height);
    glFlush();
    std::string error;
    bool grown = false;
    if (platform::makeCurrent(offscreen->window, offscreen->context, error)) {
        platform::FramebufferTarget fb;
        // The new framebuffer is made before the old one is deleted, so a failure leaves the old
        // one and the recorded size in use. Nothing here copies the old picture across, so it has
        // to be drawn again.
        if (platform::createFramebufferTarget(fb, width, height)) {
            platform::deleteFramebufferTarget(offscreen->fb);
            offscreen->fb = fb;
            target.width = width;
            target.height = height;
            grown = true;
        }
        // Runs after success and failure alike, because making or deleting a framebuffer can
        // change the binding, and this one has to be bound while its context is current.
        fbo::bindFramebuffer(GL_FRAMEBUFFER, offscreen->fb.framebuffer);
        glFlush();
    }
    platform::makeCurrent(offscreen->window, offscreen->windowContext, error);
    return grown;
}

void FixedBackend::useOffscreen(OffscreenTarget& target) {
    OffscreenContext* offscreen = offscreenOf(target);
    if (!offscreen) return;
    // Sends the outgoing context's commands on, so that textures and lists it changed reach the
    // driver before this context uses them.
    glFlush();
    std::string error;
    platform::makeCurrent(offscreen->window, offscreen->context, error);
    fbo::bindFramebuffer(GL_FRAMEBUFFER, offscreen->fb.framebuffer);
}

void FixedBackend::useWindow(OffscreenTarget& target) {
    OffscreenContext* offscreen = offscreenOf(target);
    if (!offscreen) return;
    glFlush();
    std::string error;
    // No framebuffer is bound here: bindings belong to a context, so the window's comes back as it
    // was left.
    platform::makeCurrent(offscreen->window, offscreen->windowContext, error);
}

void FixedBackend::releaseOffscreen(OffscreenTarget& target) {
    OffscreenContext* offscreen = offscreenOf(target);
    if (!offscreen) return;
    std::string error;
    // The framebuffer lives in the off-screen context and can be deleted only while that is
    // current. The window's context then takes over before the off-screen one is deleted, and the
    // record goes last because the calls before it still read from it.
    if (platform::makeCurrent(offscreen->window, offscreen->context, error))
        platform::deleteFramebufferTarget(offscreen->fb);
    platform::makeCurrent(offscreen->window, offscreen->windowContext, error);
    platform::deleteContext(offscreen->context);
    delete offscreen;
    // Drops the pointer just freed, so a second release finds no record and returns.
    target = OffscreenTarget{};
}

SizeLimits FixedBackend::sizeLimits() {
    SizeLimits limits;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limits.maxRenderbuffer);
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    limits.maxViewportWidth = viewport[0];
    limits.maxViewportHeight = viewport[1];
    return limits;
}

std::string FixedBackend::rendererName() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Null comes back when no context is current, and a std::string must not be built from null.
    return renderer ? renderer : "";
}

bool FixedBackend::createBoxFilter(BoxFilter& filter, std::string& error) {
    filter = BoxFilter{};
    const GLuint shader = glsl::createShader(GL_FRAGMENT_SHADER);
    if (!shader) {
        error = "the GL driver has no shaders for the box filter";
        return false;
    }
    glsl::shaderSource(shader, 1, &kBoxFilterSource, nullptr);
    glsl::compileShader(shader);
    GLint ok = GL_FALSE;
    glsl::getShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glsl::deleteShader(shader);
        error = "the GL driver cannot compile the box filter";
        return false;
    }
    // A fragment shader alone makes the program: the vertex stage stays fixed-function, which is
    // why drawBoxFiltered can use glBegin and the matrix stacks.
    const GLuint program = glsl::createProgram();
    glsl::attachShader(program, shader);
    glsl::linkProgram(program);
    glsl::deleteShader(shader);  // goes with the program
    glsl::getProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glsl::deleteProgram(program);
        error = "the GL driver cannot link the box filter";
        return false;
    }
    // Stored only once linked, so after a failure the filter has no program and deleteBoxFilter
    // has nothing to delete.
    filter.program = program;
    return true;
}

void FixedBackend::deleteBoxFilter(BoxFilter& filter) {
    if (filter.program) glsl::deleteProgram(filter.program);
    filter = BoxFilter{};
}

void FixedBackend::drawBoxFiltered(const BoxFilter& filter, Name texture, int factor, int x, int y, int width,
                                   int height, int sourceWidth, int sourceHeight) {
    // Binds on the active texture unit, while the sampler below reads unit 0, so unit 0 must be
    // active on entry.
    glBindTexture(GL_TEXTURE_2D, texture);
    glViewport(x, y, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // With both matrices at identity, corners from -1 to 1 cover exactly the viewport, so the
    // filter is worked out for the pixels of that rectangle.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glsl::useProgram(filter.program);
    glsl::uniform1i(glsl::getUniformLocation(filter.program, "picture"), 0);
    // The shader's loops stop at 4, so factor must lie between 1 and 4; with 5 it would add 16
    // texels but divide by 25.
    glsl::uniform1i(glsl::getUniformLocation(filter.program, "factor"), factor);
    // Taken off gl_FragCoord to get the pixel's place in the picture. With x = 10 and factor 2,
    // pixel 11 has gl_FragCoord.x 11.5; floor(1.5) is 1, the block starts at texel 2 and the
    // samples fall at 2.5 and 3.5.
    glsl::uniform2f(glsl::getUniformLocation(filter.program, "origin"), static_cast<float>(x), static_cast<float>(y));
    glsl::uniform2f(glsl::getUniformLocation(filter.program, "texel"), 1.0f / static_cast<float>(sourceWidth),
                    1.0f / static_cast<float>(sourceHeight));
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    // Program 0 gives drawing back to the fixed pipeline; otherwise later words would still run
    // through the filter.
    glsl::useProgram(0);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void* offscreenContext(const OffscreenTarget& target) {
    const OffscreenContext* offscreen = offscreenOf(target);
    return offscreen ? offscreen->context : nullptr;
}

void* offscreenWindowContext(const OffscreenTarget& target) {
    const OffscreenContext* offscreen = offscreenOf(target);
    return offscreen ? offscreen->windowContext : nullptr;
}

DrawBackend& fixedBackend() {
    // Built on the first call and shared by later callers, which works because the class stores
    // nothing of its own.
    static FixedBackend backend;
    return backend;
}

}  // namespace draw
