// The front end of the drawing layer: each word goes to the backend in use.

#include "render/draw/draw.h"

#include "render/draw/draw_backend.h"

namespace draw {

namespace {

// Borrowed, never deleted here; null stands for the default. Each word reads it afresh, so a
// switch counts from the very next call.
DrawBackend* gBackend = nullptr;

// The fixed-function backend until another is chosen, so a GL context alone is enough to draw.
DrawBackend& backend() { return gBackend ? *gBackend : fixedBackend(); }

}  // namespace

// Nothing is carried over to the new backend: matrices, switches and object names set through the
// previous one are not replayed. Switch between pictures, not between begin() and end().
void useBackend(DrawBackend& chosen) { gBackend = &chosen; }
// May be called with the default already in use, as releaseBackend() does on the first choice; the
// pointer then just stays null.
void useDefaultBackend() { gBackend = nullptr; }

// The reference is resolved now: a caller that keeps it does not follow a later switch.
DrawBackend& currentBackend() { return backend(); }

// The primitive decides how the vertices up to end() are grouped: 8 vertices make 2 quads as
// Quads, but 3 as QuadStrip (0 1 3 2, 2 3 5 4, 4 5 7 6).
void begin(Primitive primitive) { backend().begin(primitive); }
void end() { backend().end(); }
void vertex(float x, float y, float z) { backend().vertex(x, y, z); }
// An alpha set earlier does not survive this form: after color(1, 1, 1, 0.5), color(1, 0, 0) draws
// with alpha 1.
void color(float r, float g, float b) { backend().color3(r, g, b); }
void color(float r, float g, float b, float a) { backend().color4(r, g, b, a); }
void normal(float x, float y, float z) { backend().normal(x, y, z); }
void texCoord(float s, float t) { backend().texCoord(s, t); }
void matrixMode(MatrixMode mode) { backend().matrixMode(mode); }
void loadIdentity() { backend().loadIdentity(); }
void pushMatrix() { backend().pushMatrix(); }
void popMatrix() { backend().popMatrix(); }
void loadMatrix(const float m[16]) { backend().loadMatrix(m); }
// Multiplies on the right as in GL, so the word nearest the vertices applies first: translate(5,
// 0, 0) then scale(2, 2, 2) takes x = 1 to 2 * 1 + 5 = 7; the other order gives 2 * (1 + 5) = 12.
void translate(float x, float y, float z) { backend().translate(x, y, z); }
void rotate(float degrees, float x, float y, float z) { backend().rotate(degrees, x, y, z); }
void scale(float x, float y, float z) { backend().scale(x, y, z); }
// Multiplies rather than replaces, so the projection stack needs loadIdentity() first. The aspect
// is width over height in floating point: 800.0 / 600 is 1.333, while 800 / 600 in integers is 1.
void perspective(double fovyDegrees, double aspect, double zNear, double zFar) {
    backend().perspective(fovyDegrees, aspect, zNear, zFar);
}
void lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ, double upX,
            double upY, double upZ) {
    backend().lookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
}
// The 16 in the parameter is not checked by the compiler; the caller must give room for 16 floats.
// The translation is in m[12] to m[14].
void getModelViewMatrix(float m[16]) { backend().getModelViewMatrix(m); }
void getProjectionMatrix(float m[16]) { backend().getProjectionMatrix(m); }
void enable(Cap cap) { backend().enable(cap); }
void disable(Cap cap) { backend().disable(cap); }
bool isEnabled(Cap cap) { return backend().isEnabled(cap); }
void blendFunc(Blend source, Blend destination) { backend().blendFunc(source, destination); }
void depthMask(bool write) { backend().depthMask(write); }
void depthFunc(Compare compare) { backend().depthFunc(compare); }
void colorMask(bool red, bool green, bool blue, bool alpha) { backend().colorMask(red, green, blue, alpha); }
void alphaFunc(Compare compare, float reference) { backend().alphaFunc(compare, reference); }
void cullFace(Face face) { backend().cullFace(face); }
void polygonMode(Face face, PolygonMode mode) { backend().polygonMode(face, mode); }
void polygonOffset(float factor, float units) { backend().polygonOffset(factor, units); }
void shadeModel(ShadeModel model) { backend().shadeModel(model); }
void lineWidth(float width) { backend().lineWidth(width); }
void pointSize(float size) { backend().pointSize(size); }
void hint(Hint target, HintMode mode) { backend().hint(target, mode); }
void viewport(int x, int y, int width, int height) { backend().viewport(x, y, width, height); }
void scissor(int x, int y, int width, int height) { backend().scissor(x, y, width, height); }
void clearColor(float r, float g, float b, float a) { backend().clearColor(r, g, b, a); }
void clearDepth(double depth) { backend().clearDepth(depth); }
// As in GL, the write masks and the scissor box apply here too: after depthMask(false) the depth
// buffer keeps its old values.
void clear(ClearMask mask) { backend().clear(mask); }
// popAttrib() takes no group and undoes the latest push, so pairs must nest.
void pushAttrib(AttribGroup group) { backend().pushAttrib(group); }
void popAttrib() { backend().popAttrib(); }
void pushClientAttrib(ClientAttribGroup group) { backend().pushClientAttrib(group); }
void popClientAttrib() { backend().popClientAttrib(); }
void fogMode(FogMode mode) { backend().fogMode(mode); }
void fogColor(const float rgba[4]) { backend().fogColor(rgba); }
void fogDensity(float density) { backend().fogDensity(density); }
void fogStart(float start) { backend().fogStart(start); }
void fogEnd(float end) { backend().fogEnd(end); }
// The position is transformed when this is called, not when something is drawn: set after lookAt()
// the light stays put in the scene, set under an identity matrix it moves with the eye.
void lightPosition(const float position[4]) { backend().lightPosition(position); }
void lightModelAmbient(const float rgba[4]) { backend().lightModelAmbient(rgba); }
void colorMaterial(Face face, MaterialColor which) { backend().colorMaterial(face, which); }
void material(Face face, MaterialColor which, const float rgba[4]) { backend().material(face, which, rgba); }
void genTextures(int count, Name* names) { backend().genTextures(count, names); }
void deleteTextures(int count, const Name* names) { backend().deleteTextures(count, names); }
void bindTexture(Name texture) { backend().bindTexture(texture); }
void activeTexture(int unit) { backend().activeTexture(unit); }
void texParameter(TexParam param, TexValue value) { backend().texParameter(param, value); }
void texEnvMode(TexEnvMode mode) { backend().texEnvMode(mode); }
void texGen(TexGenCoord coord, TexGenMode mode) { backend().texGen(coord, mode); }
// The unpack alignment sets the row stride of pixels: an Rgb row 5 wide is 15 bytes, but is read
// as 16 under GL's default alignment of 4.
void texImage2D(InternalFormat internalFormat, int width, int height, PixelFormat format, const void* pixels) {
    backend().texImage2D(internalFormat, width, height, format, pixels);
}
// The texture needs its storage from texImage2D() first, and the copied rectangle must lie inside
// it.
void copyTexSubImage2D(int xOffset, int yOffset, int x, int y, int width, int height) {
    backend().copyTexSubImage2D(xOffset, yOffset, x, y, width, height);
}
void pixelStore(PixelStore param, int value) { backend().pixelStore(param, value); }
int getPixelStore(PixelStore param) { return backend().getPixelStore(param); }
void resetPixelTransfer() { backend().resetPixelTransfer(); }
void readPixels(int x, int y, int width, int height, PixelFormat format, void* pixels) {
    backend().readPixels(x, y, width, height, format, pixels);
}
// The order is createPendingRead(), then startRead() and finishRead() for each picture, then
// deletePendingRead(). The size and format are fixed here, so startRead() takes only a position.
bool createPendingRead(PendingRead& read, int width, int height, PixelFormat format) {
    return backend().createPendingRead(read, width, height, format);
}
void deletePendingRead(PendingRead& read) { backend().deletePendingRead(read); }
void startRead(PendingRead& read, int x, int y) { backend().startRead(read, x, y); }
// The rows come tight, so pixels needs width * height * 3 bytes for Rgb: 1,440,000 for 800x600. On
// false the buffer must not be used as a picture.
bool finishRead(PendingRead& read, void* pixels) { return backend().finishRead(read, pixels); }
// The other names follow from the first: if genLists(3) gives 7, the lists are 7, 8 and 9.
Name genLists(int count) { return backend().genLists(count); }
void newList(Name list) { backend().newList(list); }
void endList() { backend().endList(); }
void callList(Name list) { backend().callList(list); }
void bindFramebuffer(FramebufferBinding binding, Name framebuffer) { backend().bindFramebuffer(binding, framebuffer); }
void readBuffer(ColorBuffer buffer) { backend().readBuffer(buffer); }
void drawBuffer(ColorBuffer buffer) { backend().drawBuffer(buffer); }
// The arguments are corners, not sizes: an 800x600 area at (100, 50) ends at (900, 650).
void blitFramebuffer(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1, int dstY1) {
    backend().blitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1);
}
void flush() { backend().flush(); }
bool createOffscreen(OffscreenTarget& target, int width, int height, std::string& error) {
    return backend().createOffscreen(target, width, height, error);
}
bool growOffscreen(OffscreenTarget& target, int width, int height) {
    return backend().growOffscreen(target, width, height);
}
void useOffscreen(OffscreenTarget& target) { backend().useOffscreen(target); }
void useWindow(OffscreenTarget& target) { backend().useWindow(target); }
void releaseOffscreen(OffscreenTarget& target) { backend().releaseOffscreen(target); }
SizeLimits sizeLimits() { return backend().sizeLimits(); }
std::string rendererName() { return backend().rendererName(); }
bool createBoxFilter(BoxFilter& filter, std::string& error) { return backend().createBoxFilter(filter, error); }
void deleteBoxFilter(BoxFilter& filter) { backend().deleteBoxFilter(filter); }
// The source must measure factor times the viewport: factor 3 onto 800x600 takes a 2400x1800
// texture, and each pixel is the mean of 9 texels.
void drawBoxFiltered(const BoxFilter& filter, Name texture, int factor, int x, int y, int width, int height,
                     int sourceWidth, int sourceHeight) {
    backend().drawBoxFiltered(filter, texture, factor, x, y, width, height, sourceWidth, sourceHeight);
}
}  // namespace draw
