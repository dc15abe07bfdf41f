#pragma once
// The drawing layer on OpenGL 3.3 core or OpenGL ES 3.0: the fixed-function pipeline the show
// was written for, drawn with generated shaders. Each target (the window's, the off-screen
// one's) keeps a GL 1.x drawing state of its own on the one GL context; a primitive is
// assembled on the CPU at end(), turned into triangles (quads, strips, polygon edges, grown
// points and wide lines), streamed through one buffer and drawn with the program made for the
// state's combination of lighting, texturing, fog, alpha test and shading. A display list is
// compiled when it ends: its primitives become triangles in a vertex buffer of its own, and a
// call replays its other words and draws ranges of that buffer (shader_list.h).

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/framebuffer_target.h"
#include "render/draw/draw_backend.h"
#include "render/draw/shader_layers.h"
#include "render/draw/shader_list.h"
#include "render/draw/shader_programs.h"
#include "render/draw/shader_state.h"

namespace draw {

class ShaderBackend final : public DrawBackend {
public:
    // Needs the GL context it will draw with current (OpenGL 3.3 core for Glsl330, OpenGL ES
    // 3.0 for GlslEs300). The window's state starts as a fresh GL context's, with the viewport
    // and framebuffer bindings the context has.
    explicit ShaderBackend(ShaderDialect dialect);
    ~ShaderBackend() override;
    ShaderBackend(const ShaderBackend&) = delete;
    ShaderBackend& operator=(const ShaderBackend&) = delete;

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
    void pushAttrib(AttribGroup group) override;
    void popAttrib() override;
    void pushClientAttrib(ClientAttribGroup group) override;
    void popClientAttrib() override;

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
    void resetPixelTransfer() override;
    void readPixels(int x, int y, int width, int height, PixelFormat format, void* pixels) override;
    bool createPendingRead(PendingRead& read, int width, int height, PixelFormat format) override;
    void deletePendingRead(PendingRead& read) override;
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
    bool growOffscreen(OffscreenTarget& target, int width, int height) override;
    void useOffscreen(OffscreenTarget& target) override;
    void useWindow(OffscreenTarget& target) override;
    void releaseOffscreen(OffscreenTarget& target) override;

    SizeLimits sizeLimits() override;
    std::string rendererName() override;

    bool createBoxFilter(BoxFilter& filter, std::string& error) override;
    void deleteBoxFilter(BoxFilter& filter) override;
    void drawBoxFiltered(const BoxFilter& filter, Name texture, int factor, int x, int y, int width, int height,
                         int sourceWidth, int sourceHeight) override;

    // One drawing target's state with its attribute stacks.
    struct Target {
        ShaderState state;
        std::vector<std::pair<AttribGroup, ShaderState>> attribStack;
        std::vector<PixelStoreState> clientStack;
    };

private:
    ShaderState& state() { return current_->state; }
    // While a list is being compiled, keeps the word for the list instead of doing it.
    bool recorded(std::function<void()> word);
    void noteBoundFramebuffers();
    void applyNativeState(bool filling);
    // Queues the stream's vertices for drawing with the current state; primitives drawn one
    // after another with no word between them that changes the state go out as one draw.
    void drawStream(std::vector<StreamVertex>& stream, unsigned glMode, VertexExpansion expansion, float size,
                    bool filling);
    // Draws what is queued: vertices and additive layers. Every word that changes the state, or
    // reads or writes pixels, calls it first, so queued vertices are drawn with the state they
    // were given with.
    void flushBatch();
    // Draws the queued vertices only. The matrix words, the texture binding and the blend
    // function call this alone: a queued additive layer keeps its own matrices and texture,
    // and is drawn blended One/One whatever the blend function is by then.
    void flushVertices();
    // Sets up the program and the GL state for drawing vertices of this kind with the current
    // state; nullptr (nothing to draw with) when the driver cannot build the program.
    const ShaderProgram* prepareDraw(VertexExpansion expansion, float size, bool filling);
    // Puts the vertices at the start of the stream buffer, with its vertex array bound.
    void uploadStream(const StreamVertex* vertices, std::size_t count);
    // Draws a rectangle given in clip coordinates as two triangles, with the program in use.
    void drawClipRectangle(float x0, float y0, float x1, float y1);
    // Draws one segment of a called list: ranges of its buffer, or its recorded vertices the
    // ordinary way where the state at the call needs that.
    void drawListSegment(const CompiledList& list, const ListSegment& segment);
    void releaseList(CompiledList& list);
    // At the end of a list that leaves a primitive open: its words are kept to replay.
    void keepOpenPrimitiveAsWords();
    // Additive layers: a textured quad blended One/One that qualifies is queued as a layer;
    // consecutive layers are summed in one pass (shader_layers.h). Returns false when the quad
    // does not qualify and must be drawn the ordinary way.
    bool queueAdditiveLayer(Primitive primitive, const std::vector<ShaderVertex>& vertices);
    void flushLayers();
    // A layer alone in its batch is drawn the ordinary way, exactly as if never queued.
    void drawLayerAlone(const AdditiveLayer& layer);
    struct MergedProgram {
        unsigned program = 0;
        int windowToQuad = -1;
        int quadToTexture = -1;
        int layerColor = -1;
        int viewport = -1;
    };
    const MergedProgram& mergedProgramFor(const std::vector<MergedLayerRead>& reads);
    // Draws the sum of the layers (covers[i]: layer i covers the whole rectangle) over the
    // rectangle (x0, y0, x1, y1) of clip coordinates, the program mapping the viewport to
    // window positions through windowViewport. False when the driver cannot build the program.
    bool drawLayerSum(const std::vector<AdditiveLayer>& layers, const std::vector<bool>& covers,
                      const std::array<float, 4>& windowViewport, const std::array<float, 4>& clipRectangle);
    // Sums the plan's members into the coarse picture (coarseSum_); false when it cannot.
    bool drawCoarseSum(const std::vector<AdditiveLayer>& layers, const CoarseSum& plan);
    void releaseCoarseSum();
    // The queue to append vertices of this kind to (what is queued of another kind is drawn first).
    std::vector<StreamVertex>& batchFor(unsigned glMode, VertexExpansion expansion, float size, bool filling);
    void drawPrimitive(Primitive primitive, const std::vector<ShaderVertex>& vertices);
    QuadDiagonal quadDiagonal(Primitive primitive, const std::vector<ShaderVertex>& vertices);
    bool polygonShown(const std::vector<ShaderVertex>& vertices, const Polygon& polygon);

    ShaderDialect dialect_;
    ShaderProgramCache programs_;
    Target window_;
    Target* current_ = &window_;

    bool inPrimitive_ = false;
    Primitive primitive_ = Primitive::Points;
    std::vector<ShaderVertex> pending_;
    std::vector<StreamVertex> stream_;
    std::vector<StreamVertex> lines_;
    std::vector<StreamVertex> batch_;
    std::vector<Polygon> polygons_;
    std::vector<Polygon> outlined_;
    std::vector<Polygon> filled_;
    unsigned batchMode_ = 0;
    VertexExpansion batchExpansion_ = VertexExpansion::None;
    float batchSize_ = 0.0f;
    bool batchFilling_ = true;

    std::unordered_map<Name, CompiledList> lists_;
    Name nextList_ = 1;
    Name compiling_ = 0;
    ListRecorder recorder_;                   // the list being compiled
    int listNesting_ = 0;                     // lists being called, one inside another
    std::vector<ShaderVertex> listVertices_;  // a list's primitive drawn the ordinary way

    // What decides whether a texture is complete: GL 1.x draws an incomplete texture as if
    // texturing were off, and a new texture's minifying filter needs mipmaps.
    struct TextureInfo {
        bool mipmapFilter = true;
        bool hasImage = false;
        LayerTexture layer;  // size and magnification, for the additive layers' coarse sum
    };
    std::unordered_map<Name, TextureInfo> textures_;
    std::array<int, 4> initialViewport_{0, 0, 0, 0};

    std::vector<AdditiveLayer> layers_;
    std::vector<MergedLayerRead> layerReads_;  // how the merged pass reads each queued layer
    int layerVaryings_ = 0;             // the varying vectors the queued layers take
    std::vector<Name> layerTextures_;   // the texture on each unit of the queued layers
    std::array<float, 4> layerBox_{};   // the window rectangle around the queued layers
    int maxLayerTextures_ = 1;
    int maxLayerVaryings_ = 1;
    std::unordered_map<std::string, MergedProgram> mergedPrograms_;
    // The coarse sum's picture: drawn in a framebuffer of its own, copied into a texture.
    struct CoarsePicture {
        platform::FramebufferTarget framebuffer;
        unsigned texture = 0;
    };
    CoarsePicture coarseSum_;

    unsigned vertexArray_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned boxFilterProgram_ = 0;
};

}  // namespace draw
