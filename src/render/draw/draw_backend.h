/*
 * Sets the contract between the drawing layer and whatever does the drawing; each word is pure
 * virtual, so a class that leaves one out cannot be instantiated. Much of it is a state machine in
 * the OpenGL manner: matrix, switch, fog and texture calls change what later vertices turn into,
 * so the order of calls matters. Longer-lived resources, namely pending reads, off-screen targets
 * and box filters, sit in structs the caller holds and passes back for use and release. Several
 * steps that can fail return bool, and some also fill an error string.
 */
#pragma once
// What a way of drawing implements: one function per word of the drawing layer (draw.h),
// which forwards every word to the backend in use. The words' meaning is the one draw.h
// gives them; a backend draws them as OpenGL 1.x would.

#include <string>

#include "render/draw/draw.h"

namespace draw {

class DrawBackend {
public:
    // Virtual so that a backend held through a DrawBackend pointer is destroyed by its own
    // destructor.
    virtual ~DrawBackend() = default;

    // Primitives and the current vertex attributes. color3 leaves alpha at 1, as glColor3f.
    virtual void begin(Primitive primitive) = 0;
    // Closes the primitive opened by begin. Between the two, OpenGL accepts vertices and their
    // attributes but not matrix or switch changes, so those belong before begin.
    virtual void end() = 0;
    virtual void vertex(float x, float y, float z) = 0;
    virtual void color3(float r, float g, float b) = 0;
    virtual void color4(float r, float g, float b, float a) = 0;
    virtual void normal(float x, float y, float z) = 0;
    virtual void texCoord(float s, float t) = 0;

    // Matrices.
    virtual void matrixMode(MatrixMode mode) = 0;
    virtual void loadIdentity() = 0;
    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;
    virtual void loadMatrix(const float m[16]) = 0;
    virtual void translate(float x, float y, float z) = 0;
    virtual void rotate(float degrees, float x, float y, float z) = 0;
    virtual void scale(float x, float y, float z) = 0;
    // Multiplies the current matrix, as gluPerspective does, instead of replacing it, so
    // loadIdentity normally comes first.
    virtual void perspective(double fovyDegrees, double aspect, double zNear, double zFar) = 0;
    virtual void lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ,
                        double upX, double upY, double upZ) = 0;
    virtual void getModelViewMatrix(float m[16]) = 0;
    virtual void getProjectionMatrix(float m[16]) = 0;

    // Switches and fixed state.
    virtual void enable(Cap cap) = 0;
    virtual void disable(Cap cap) = 0;
    virtual bool isEnabled(Cap cap) = 0;
    virtual void blendFunc(Blend source, Blend destination) = 0;
    virtual void depthMask(bool write) = 0;
    virtual void depthFunc(Compare compare) = 0;
    virtual void colorMask(bool red, bool green, bool blue, bool alpha) = 0;
    virtual void alphaFunc(Compare compare, float reference) = 0;
    virtual void cullFace(Face face) = 0;
    virtual void polygonMode(Face face, PolygonMode mode) = 0;
    virtual void polygonOffset(float factor, float units) = 0;
    virtual void shadeModel(ShadeModel model) = 0;
    virtual void lineWidth(float width) = 0;
    virtual void pointSize(float size) = 0;
    virtual void hint(Hint target, HintMode mode) = 0;
    virtual void viewport(int x, int y, int width, int height) = 0;
    virtual void scissor(int x, int y, int width, int height) = 0;
    virtual void clearColor(float r, float g, float b, float a) = 0;
    virtual void clearDepth(double depth) = 0;
    virtual void clear(ClearMask mask) = 0;
    virtual void pushAttrib(AttribGroup group) = 0;
    // Restores the group saved by the latest pushAttrib, so saves nest: push All, push Texture,
    // and the first pop gives back Texture.
    virtual void popAttrib() = 0;
    virtual void pushClientAttrib(ClientAttribGroup group) = 0;
    virtual void popClientAttrib() = 0;

    // Fog, light, material.
    virtual void fogMode(FogMode mode) = 0;
    virtual void fogColor(const float rgba[4]) = 0;
    virtual void fogDensity(float density) = 0;
    virtual void fogStart(float start) = 0;
    virtual void fogEnd(float end) = 0;
    virtual void lightPosition(const float position[4]) = 0;
    virtual void lightModelAmbient(const float rgba[4]) = 0;
    virtual void colorMaterial(Face face, MaterialColor which) = 0;
    virtual void material(Face face, MaterialColor which, const float rgba[4]) = 0;

    // Textures and pixel transfers.
    virtual void genTextures(int count, Name* names) = 0;
    virtual void deleteTextures(int count, const Name* names) = 0;
    virtual void bindTexture(Name texture) = 0;
    virtual void activeTexture(int unit) = 0;
    virtual void texParameter(TexParam param, TexValue value) = 0;
    virtual void texEnvMode(TexEnvMode mode) = 0;
    virtual void texGen(TexGenCoord coord, TexGenMode mode) = 0;
    virtual void texImage2D(InternalFormat internalFormat, int width, int height, PixelFormat format,
                            const void* pixels) = 0;
    virtual void copyTexSubImage2D(int xOffset, int yOffset, int x, int y, int width, int height) = 0;
    virtual void pixelStore(PixelStore param, int value) = 0;
    virtual int getPixelStore(PixelStore param) = 0;
    virtual void resetPixelTransfer() = 0;
    virtual void readPixels(int x, int y, int width, int height, PixelFormat format, void* pixels) = 0;
    // First step of a read whose pixels are fetched later: create once, then startRead and
    // finishRead in pairs, then deletePendingRead. Size and format are fixed here, which is why
    // startRead takes only a position. False means no such read was made, which leaves readPixels.
    virtual bool createPendingRead(PendingRead& read, int width, int height, PixelFormat format) = 0;
    virtual void deletePendingRead(PendingRead& read) = 0;
    virtual void startRead(PendingRead& read, int x, int y) = 0;
    // Fills pixels from the read last started. False means they cannot be relied on, so check the
    // result before using them.
    virtual bool finishRead(PendingRead& read, void* pixels) = 0;

    // Display lists.
    virtual Name genLists(int count) = 0;
    virtual void newList(Name list) = 0;
    virtual void endList() = 0;
    virtual void callList(Name list) = 0;

    // Framebuffers and the off-screen target.
    virtual void bindFramebuffer(FramebufferBinding binding, Name framebuffer) = 0;
    virtual void readBuffer(ColorBuffer buffer) = 0;
    virtual void drawBuffer(ColorBuffer buffer) = 0;
    virtual void blitFramebuffer(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1,
                                 int dstY1) = 0;
    virtual void flush() = 0;
    virtual bool createOffscreen(OffscreenTarget& target, int width, int height, std::string& error) = 0;
    virtual bool growOffscreen(OffscreenTarget& target, int width, int height) = 0;
    virtual void useOffscreen(OffscreenTarget& target) = 0;
    // Takes the same target as useOffscreen, because the way back to the window is kept with the
    // target.
    virtual void useWindow(OffscreenTarget& target) = 0;
    virtual void releaseOffscreen(OffscreenTarget& target) = 0;

    // Queries.
    virtual SizeLimits sizeLimits() = 0;
    virtual std::string rendererName() = 0;

    // The box filter of supersampled captures.
    virtual bool createBoxFilter(BoxFilter& filter, std::string& error) = 0;
    virtual void deleteBoxFilter(BoxFilter& filter) = 0;
    // Draws the texture shrunk by factor in each direction into the width x height rectangle at x,
    // y. For factor 2, a 200 x 100 rectangle takes its pixels from 400 x 200 texels; sourceWidth
    // and sourceHeight are the whole texture's size, which may be larger.
    virtual void drawBoxFiltered(const BoxFilter& filter, Name texture, int factor, int x, int y, int width,
                                 int height, int sourceWidth, int sourceHeight) = 0;
};

}  // namespace draw
