#pragma once
// The drawing layer: every picture of the show is drawn through these words, and nothing
// outside this folder (and the platform's window and context code) talks to OpenGL itself.
//
// The words follow OpenGL 1.x closely (matrix stacks, begin/vertex/end, enable/disable,
// push/pop of attribute groups, display lists, textures, copies from the framebuffer,
// read-back), so the scenes read as they are drawn. They have their own enums instead of
// GL's numbers: the caller includes no GL header, and a backend that has no GL_QUADS or no
// fixed-function pipeline (OpenGL 3.3 core, OpenGL ES 3.0) can still draw every word.
//
// The current vertex attributes behave as in GL: color(), normal() and texCoord() set the
// current value, which every following vertex() takes, which lasts across begin()/end()
// and outside them, and which a display list or popAttrib() may change like GL does.
//
// Each word is forwarded to the backend chosen with useBackend(); the fixed-function backend
// (OpenGL 1.x, exactly the calls the show has always made) is the one in use until another
// is chosen.

#include <cstdint>
#include <string>

namespace draw {

class DrawBackend;

// ---- Names of objects (textures, display lists, framebuffers): GL's own numbers, 0 = none.
using Name = unsigned int;

// ---- Enums -----------------------------------------------------------------------------

enum class Primitive {
    Points,
    Triangles,
    TriangleStrip,
    TriangleFan,
    Quads,      // four vertices a quad
    QuadStrip,  // pairs of vertices; quad i is 2i, 2i+1, 2i+3, 2i+2
};

// What enable()/disable() switch.
enum class Cap {
    AlphaTest,
    Blend,
    ColorMaterial,
    CullFace,
    DepthTest,
    Dither,
    Fog,
    IndexLogicOp,
    Light0,
    Lighting,
    PolygonOffsetFill,
    ScissorTest,
    StencilTest,
    Texture1D,
    Texture2D,
    TextureGenS,
    TextureGenT,
};

enum class Blend {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    DstColor,
    SrcAlpha,
    OneMinusSrcAlpha,
};

enum class MatrixMode { ModelView, Projection, Texture };

enum class Compare { LessEqual, GreaterEqual };

enum class Face { Front, Back, FrontAndBack };

enum class PolygonMode { Fill, Line };

enum class ShadeModel { Smooth, Flat };

enum class FogMode { Exp2 };

enum class Hint { PerspectiveCorrection, Fog };
enum class HintMode { DontCare, Nicest };

// The material colour that colorMaterial() latches to the current colour, or material() sets.
enum class MaterialColor { Ambient, Diffuse };

// How a texel combines with the lit or current colour.
enum class TexEnvMode { Modulate, Add };

enum class TexGenCoord { S, T };
enum class TexGenMode { SphereMap };

enum class TexParam { MinFilter, MagFilter, WrapS, WrapT };
enum class TexValue { Nearest, Linear, ClampToEdge };

// Internal formats of texImage2D: the show asks by component count (3, 4) and once for RGBA8.
enum class InternalFormat { Components3, Components4, Rgba8 };
// Pixel layouts in memory; components are always unsigned bytes.
enum class PixelFormat { Rgb, Rgba };

enum class PixelStore {
    PackAlignment,
    PackRowLength,
    PackSkipRows,
    PackSkipPixels,
    PackSwapBytes,
    PackLsbFirst,
    UnpackAlignment,
};

// Bit sets for clear(), pushAttrib() and pushClientAttrib().
enum ClearMask : unsigned { ColorBufferBit = 1u, DepthBufferBit = 2u };
inline ClearMask operator|(ClearMask a, ClearMask b) {
    return static_cast<ClearMask>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

enum class AttribGroup { All, Texture, PixelMode };
enum class ClientAttribGroup { PixelStore };

// Framebuffer binding points and the colour buffer of a framebuffer object.
enum class FramebufferBinding { ReadAndDraw, Read, Draw };
enum class ColorBuffer { Attachment0 };

// The driver's limits that decide how large a picture can be drawn.
struct SizeLimits {
    int maxTexture = 0;
    int maxRenderbuffer = 0;
    int maxViewportWidth = 0;
    int maxViewportHeight = 0;
};

// An off-screen drawing target: a framebuffer of its own with a drawing state of its own
// (matrices, switches, current colour...), sharing textures and display lists with the
// window's. Made and used only through the words below.
struct OffscreenTarget {
    void* backendData = nullptr;  // what the backend keeps for it; null until created
    int width = 0;
    int height = 0;
};

// A program that reduces a picture by averaging factor x factor blocks (see drawBoxFiltered).
struct BoxFilter {
    Name program = 0;
};

// ---- Choosing the backend ----------------------------------------------------------------

// Every word from now on goes to backend (which must outlive its use).
void useBackend(DrawBackend& backend);
// Back to the default: the OpenGL 1.x backend.
void useDefaultBackend();
DrawBackend& currentBackend();
// The OpenGL 1.x backend, the default. A web page has no OpenGL 1.x: there it stops the
// program with a message, since drawing without the shader backend in use is a fault.
DrawBackend& fixedBackend();

// ---- Primitives and the current vertex attributes ------------------------------------------

void begin(Primitive primitive);
void end();
void vertex(float x, float y, float z);
void color(float r, float g, float b);  // alpha 1
void color(float r, float g, float b, float a);
void normal(float x, float y, float z);
void texCoord(float s, float t);

// ---- Matrices ------------------------------------------------------------------------------

void matrixMode(MatrixMode mode);
void loadIdentity();
void pushMatrix();
void popMatrix();
void loadMatrix(const float m[16]);  // column-major, as GL
void translate(float x, float y, float z);
void rotate(float degrees, float x, float y, float z);
void scale(float x, float y, float z);
// Multiplies the current matrix by gluPerspective's and gluLookAt's matrices (in double).
void perspective(double fovyDegrees, double aspect, double zNear, double zFar);
void lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY, double centerZ, double upX,
            double upY, double upZ);
// The current modelview and projection matrices, column-major.
void getModelViewMatrix(float m[16]);
void getProjectionMatrix(float m[16]);

// ---- Switches and fixed state --------------------------------------------------------------

void enable(Cap cap);
void disable(Cap cap);
bool isEnabled(Cap cap);
void blendFunc(Blend source, Blend destination);
void depthMask(bool write);
void depthFunc(Compare compare);
void colorMask(bool red, bool green, bool blue, bool alpha);
void alphaFunc(Compare compare, float reference);
void cullFace(Face face);
void polygonMode(Face face, PolygonMode mode);
void polygonOffset(float factor, float units);
void shadeModel(ShadeModel model);
void lineWidth(float width);
void pointSize(float size);
void hint(Hint target, HintMode mode);
void viewport(int x, int y, int width, int height);
void scissor(int x, int y, int width, int height);

void clearColor(float r, float g, float b, float a);
void clearDepth(double depth);
void clear(ClearMask mask);

// Saves and restores the attribute groups (All = every group GL saves), and the client's
// pixel-store state.
void pushAttrib(AttribGroup group);
void popAttrib();
void pushClientAttrib(ClientAttribGroup group);
void popClientAttrib();

// ---- Fog, light, material ------------------------------------------------------------------

void fogMode(FogMode mode);
void fogColor(const float rgba[4]);
void fogDensity(float density);
void fogStart(float start);
void fogEnd(float end);

// Light 0 (the only light): position (w = 0 for a direction), taken through the current
// modelview matrix as GL does.
void lightPosition(const float position[4]);
void lightModelAmbient(const float rgba[4]);
// With ColorMaterial enabled, which material colour follows the current colour.
void colorMaterial(Face face, MaterialColor which);
void material(Face face, MaterialColor which, const float rgba[4]);

// ---- Textures ------------------------------------------------------------------------------

void genTextures(int count, Name* names);
void deleteTextures(int count, const Name* names);
void bindTexture(Name texture);  // to the 2D target
void activeTexture(int unit);
void texParameter(TexParam param, TexValue value);
void texEnvMode(TexEnvMode mode);
void texGen(TexGenCoord coord, TexGenMode mode);
// Level 0 of the bound texture; pixels may be null (contents undefined).
void texImage2D(InternalFormat internalFormat, int width, int height, PixelFormat format, const void* pixels);
// Level 0 of the bound texture from the framebuffer being read.
void copyTexSubImage2D(int xOffset, int yOffset, int x, int y, int width, int height);

void pixelStore(PixelStore param, int value);
int getPixelStore(PixelStore param);
// No scale, bias or colour map on pixel transfers.
void resetPixelTransfer();
void readPixels(int x, int y, int width, int height, PixelFormat format, void* pixels);

// ---- Read-back that overlaps drawing --------------------------------------------------------

// A read of the framebuffer into memory the driver owns (a pixel buffer object): startRead
// asks for the copy and returns at once, so that the next picture is drawn while the driver
// copies; finishRead takes the pixels later and waits only where the copy has not ended.
struct PendingRead {
    Name buffer = 0;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Rgb;
};

// Makes the driver's memory for reads of width x height pixels in format. False where the GL
// has no pixel buffer objects (or cannot make one): readPixels is then the way.
bool createPendingRead(PendingRead& read, int width, int height, PixelFormat format);
void deletePendingRead(PendingRead& read);
// Starts reading the read's size of the read framebuffer from (x, y), lower left. The pixel
// transfer and pack state apply as for readPixels; the caller makes the rows tight
// (pack alignment 1, no row length, no skips).
void startRead(PendingRead& read, int x, int y);
// The pixels of the last startRead as tight rows, the top row first (the order of picture
// files and videos, the reverse of readPixels'). False when the driver cannot give them.
bool finishRead(PendingRead& read, void* pixels);

// ---- Display lists -------------------------------------------------------------------------

Name genLists(int count);  // the first of count consecutive names
void newList(Name list);   // compiles (never executes) the words up to endList()
void endList();
void callList(Name list);

// ---- Framebuffers --------------------------------------------------------------------------

void bindFramebuffer(FramebufferBinding binding, Name framebuffer);
void readBuffer(ColorBuffer buffer);
void drawBuffer(ColorBuffer buffer);
// Copies the colour of a rectangle of the read framebuffer into one of the draw framebuffer,
// nearest sampling.
void blitFramebuffer(int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1, int dstY1);
void flush();

// The off-screen target. createOffscreen is called with the window's state current and
// leaves it current; false with the reason when the driver cannot make the target.
bool createOffscreen(OffscreenTarget& target, int width, int height, std::string& error);
// Makes the target's framebuffer at least width x height (never smaller), with the window's
// state current before and after; false (old framebuffer kept) when the driver cannot.
bool growOffscreen(OffscreenTarget& target, int width, int height);
// Queued drawing is flushed, then the target's (or the window's) state becomes current, with
// the target's framebuffer bound for drawing and reading.
void useOffscreen(OffscreenTarget& target);
void useWindow(OffscreenTarget& target);
// Deletes the target and leaves the window's state current; safe on a target never created.
void releaseOffscreen(OffscreenTarget& target);

// ---- Queries -------------------------------------------------------------------------------

SizeLimits sizeLimits();
std::string rendererName();

// ---- The picture reduction of supersampled captures --------------------------------------

// Builds the box filter; false with the reason when the driver cannot.
bool createBoxFilter(BoxFilter& filter, std::string& error);
void deleteBoxFilter(BoxFilter& filter);
// Draws into the viewport (x, y, width, height) of the draw framebuffer the average of each
// factor x factor block (factor 1..4) of texture, a sourceWidth x sourceHeight picture read
// with nearest filtering, so every texel counts once. The matrices are left as found.
void drawBoxFiltered(const BoxFilter& filter, Name texture, int factor, int x, int y, int width, int height,
                     int sourceWidth, int sourceHeight);

}  // namespace draw
