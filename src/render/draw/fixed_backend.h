/*
 * Declares the overrides that carry out DrawBackend, plus two functions that expose the contexts
 * of an off-screen target. The class has no data members, so a call acts on the GL context current
 * on the calling thread, and that context must be the intended one. Resources made here carry
 * their handles in the caller's PendingRead, OffscreenTarget or BoxFilter, so each must come back
 * to this backend for its release. Matrices, switches and bindings set in one context are not seen
 * in the other, so code that depends on them sets them again after a switch.
 */
#pragma once
// The drawing layer on OpenGL 1.x: every word is the GL (or GLU) call it is named after, so
// the picture is exactly what the driver's fixed-function pipeline draws. The off-screen
// target is a second GL context that shares textures and lists with the window's, made
// current on the same window and drawing into a framebuffer object of its own; switching
// targets switches contexts, so each keeps its own GL state.

#include "render/draw/draw_backend.h"

namespace draw {

class FixedBackend final : public DrawBackend {
public:
    void begin(Primitive primitive) override;
    void end() override;
    void vertex(float x, float y, float z) override;
    void color3(float r, float g, float b) override;
    void color4(float r, float g, float b, float a) override;
    void normal(float x, float y, float z) override;
    void texCoord(float s, float t) override;

    void matrixMode(MatrixMode mode) override;
    void loadIdentity() override;
    void pushMatrix() override;
    void popMatrix() override;
    void loadMatrix(const float m[16]) override;
    void translate(float x, float y, float z) override;
    void rotate(float degrees, float x, float y, float z) override;
    void scale(float x, float y, float z) override;
    void perspective(double fovyDegrees, double aspect, double zNear, double zFar) override;
    void lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ, double upX,
                double upY, double upZ) override;
    void getModelViewMatrix(float m[16]) override;
    void getProjectionMatrix(float m[16]) override;

    void enable(Cap cap) override;
    void disable(Cap cap) override;
    // Asks the driver for the current context's setting, since no copy is kept here.
    bool isEnabled(Cap cap) override;
    void blendFunc(Blend source, Blend destination) override;
    void depthMask(bool write) override;
    void depthFunc(Compare compare) override;
    void colorMask(bool red, bool green, bool blue, bool alpha) override;
    void alphaFunc(Compare compare, float reference) override;
    void cullFace(Face face) override;
    void polygonMode(Face face, PolygonMode mode) override;
    void polygonOffset(float factor, float units) override;
    void shadeModel(ShadeModel model) override;
    void lineWidth(float width) override;
    void pointSize(float size) override;
    void hint(Hint target, HintMode mode) override;
    void viewport(int x, int y, int width, int height) override;
    void scissor(int x, int y, int width, int height) override;
    void clearColor(float r, float g, float b, float a) override;
    void clearDepth(double depth) override;
    void clear(ClearMask mask) override;
    // Covers server state, while pushClientAttrib covers the pixel store settings; a full save
    // needs both, each with its own pop.
    void pushAttrib(AttribGroup group) override;
    void popAttrib() override;
    void pushClientAttrib(ClientAttribGroup group) override;
    void popClientAttrib() override;

    // The mode argument has no effect: each call selects the GL_EXP2 curve, whose steepness
    // fogDensity sets.
    void fogMode(FogMode mode) override;
    void fogColor(const float rgba[4]) override;
    void fogDensity(float density) override;
    void fogStart(float start) override;
    void fogEnd(float end) override;
    void lightPosition(const float position[4]) override;
    void lightModelAmbient(const float rgba[4]) override;
    void colorMaterial(Face face, MaterialColor which) override;
    void material(Face face, MaterialColor which, const float rgba[4]) override;

    void genTextures(int count, Name* names) override;
    void deleteTextures(int count, const Name* names) override;
    void bindTexture(Name texture) override;
    void activeTexture(int unit) override;
    void texParameter(TexParam param, TexValue value) override;
    void texEnvMode(TexEnvMode mode) override;
    void texGen(TexGenCoord coord, TexGenMode mode) override;
    void texImage2D(InternalFormat internalFormat, int width, int height, PixelFormat format,
                    const void* pixels) override;
    void copyTexSubImage2D(int xOffset, int yOffset, int x, int y, int width, int height) override;
    void pixelStore(PixelStore param, int value) override;
    int getPixelStore(PixelStore param) override;
    // Resets the scales, biases and colour mapping, but not the pixel store settings, which
    // pixelStore handles.
    void resetPixelTransfer() override;
    void readPixels(int x, int y, int width, int height, PixelFormat format, void* pixels) override;
    // Needs OpenGL 2.1 or ARB_pixel_buffer_object and a positive size; otherwise it returns false
    // with an empty read.
    bool createPendingRead(PendingRead& read, int width, int height, PixelFormat format) override;
    void deletePendingRead(PendingRead& read) override;
    // A read has a single buffer, so a second startRead before finishRead overwrites the first
    // picture.
    void startRead(PendingRead& read, int x, int y) override;
    bool finishRead(PendingRead& read, void* pixels) override;

    Name genLists(int count) override;
    void newList(Name list) override;
    void endList() override;
    void callList(Name list) override;

    void bindFramebuffer(FramebufferBinding binding, Name framebuffer) override;
    void readBuffer(ColorBuffer buffer) override;
    void drawBuffer(ColorBuffer buffer) override;
    void blitFramebuffer(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1,
                         int dstY1) override;
    void flush() override;
    bool createOffscreen(OffscreenTarget& target, int width, int height, std::string& error) override;
    // Leaves the window's context current, as createOffscreen does on success, so useOffscreen
    // must follow before drawing to the target.
    bool growOffscreen(OffscreenTarget& target, int width, int height) override;
    void useOffscreen(OffscreenTarget& target) override;
    void useWindow(OffscreenTarget& target) override;
    void releaseOffscreen(OffscreenTarget& target) override;

    SizeLimits sizeLimits() override;
    std::string rendererName() override;

    // Shader programs are shared between the two contexts just as textures are, so a filter
    // created in one can be used in the other.
    bool createBoxFilter(BoxFilter& filter, std::string& error) override;
    void deleteBoxFilter(BoxFilter& filter) override;
    // Puts both matrices back, but leaves the texture bound, the viewport changed and the matrix
    // mode at model-view, so callers that need other values set them again.
    void drawBoxFiltered(const BoxFilter& filter, Name texture, int factor, int x, int y, int width, int height,
                         int sourceWidth, int sourceHeight) override;
};

// The GL contexts behind an off-screen target made by this backend: its own, and the window's
// it returns to. Null for a target not made.
void* offscreenContext(const OffscreenTarget& target);
// The pointers are lent, not handed over: releaseOffscreen deletes the off-screen context, so that
// pointer must not be kept beyond it.
void* offscreenWindowContext(const OffscreenTarget& target);

}  // namespace draw
