#pragma once
// The one context every drawing operation receives: camera, light, material, scene
// projection, the texture-slot table, the Cg tables, the outline-font lists and the loading
// hook. One static instance lives for the whole process (renderContext()); tests may build
// their own on the heap.

#include <cstdint>
#include <vector>

#include "common/vec3.h"
#include "render/draw/draw.h"
#include "render/glyph_solid.h"

struct FrameInput;

using LoadingHook = void (*)(double);
using CgContextHandle = void*;
using CgProgramHandle = void*;
using CgParameterHandle = void*;

inline constexpr int kCgProgramCount = 1000;
inline constexpr int kCgParametersPerProgram = 16;
inline constexpr int kTextureSlotCount = 3000000;
// Slot numbers from here on are absolute: no base is added.
inline constexpr int kAbsoluteSlotStart = 85000;
inline constexpr int kCgProfileArbVp1 = 6150;
inline constexpr int kCgProfileArbFp1 = 7000;

// The table of texture names, zero from the start. Its 12 MB come zero-filled from the
// system and are mapped page by page as slots are first touched, so a context costs nothing
// for the slots it never uses (clearing the whole table up front cost tens of milliseconds
// before the first frame).
class TextureSlotTable {
public:
    TextureSlotTable();
    ~TextureSlotTable();
    TextureSlotTable(const TextureSlotTable&) = delete;
    TextureSlotTable& operator=(const TextureSlotTable&) = delete;

    draw::Name& operator[](long slot) { return names_[slot]; }
    const draw::Name& operator[](long slot) const { return names_[slot]; }
    draw::Name* data() { return names_; }

private:
    draw::Name* names_;
};

struct RenderContext {
    LoadingHook loadingHook = nullptr;
    FrameInput* frameInput = nullptr;
    void* hdc = nullptr;  // the show window's platform handle (stands for the window's DC)
    draw::Name fontListBase = 0;
    std::vector<GlyphSolid> fontSolids;  // what the lists of the codes holding glyphs draw
    Vec3 lightDirection{1, 0, 0};
    double lightAmbient[3] = {1, 1, 1};
    Vec3 cameraEye{0, 2, 0};
    Vec3 cameraCenter{0, 0, 0};
    Vec3 cameraUp{0, 0, 1};
    double materialAmbient[3] = {0.1, 0.1, 0.1};
    double materialDiffuse[3] = {0.3, 0.6, 1.0};
    double materialAlpha = 1.0;
    double frameDt = 0.0;
    CgContextHandle cgContext = nullptr;
    CgProgramHandle cgPrograms[kCgProgramCount] = {};
    CgParameterHandle cgParameters[kCgProgramCount][kCgParametersPerProgram] = {};
    int vertexProfile = kCgProfileArbVp1;
    int fragmentProfile = kCgProfileArbFp1;
    TextureSlotTable textureSlots;
    int32_t textureSlotBase = 0;
    int32_t displayMode = 2;
    double fovOffset = 0.0;
    double zNear = 1.5;
    double zFar = 100.0;
    int32_t sourceWidth = 512;

    RenderContext();

    // Calls the loading hook with its argument when one is set.
    void callLoadingHook(double value) const;

    // Camera, light and material of the scenes (render_context.cpp).
    void applyCamera() const;
    void applyLight() const;
    void applyMaterial() const;

    // Cg layer: no Cg runtime exists here and the show creates no program, so these keep
    // the tables and the calls but change nothing in the picture (render/cg_layer.cpp).
    void initCg();
    void lookupParameter(int program, int slot, const char* name);
    void setModelViewProjection(int program, int slot);
    void setTextureMatrix(int program, int slot);
    void bindProgram(int program);
    void setParameter3(int program, int slot, float x, float y, float z);
    void enableVertexProfile();
    void enableFragmentProfile();
    void disableVertexProfile();
    void disableFragmentProfile();
    void disableProfiles();  // fragment, then vertex

    // Texture loading (assets/texture_loader.cpp). Slot s designates textureSlots[s + base].
    void createEmptyTexture(int slot, int width, int height);
    unsigned char* decodeJpegToPixels(const char* path, int& width, int& height);
    void loadJpegTexture(const char* path, int slot);
    void loadJpegTextureWithAlpha(const char* colourPath, const char* alphaPath, int slot);

    // The 256 extruded glyph lists from fontListBase and their solids (render/outline_font.cpp).
    void createOutlineFont();
};

// The one static render context of the process.
RenderContext& renderContext();

// Process-wide copy of displayMode, read by the screen-quad helpers.
extern int32_t gDisplayMode;
