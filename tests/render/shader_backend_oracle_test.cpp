// The fixed-function backend is the shader backend's oracle: every case below is drawn by
// both through the drawing layer, each in a fresh context and off-screen target on Mesa, and
// the pictures are compared pixel by pixel. A case names the words and state combination it
// covers, and the tolerance it needs with the reason.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/glyph_outlines.h"
#include "render/draw/draw.h"
#include "render/outline_font.h"
#include "support/drawing_oracle.h"

namespace {

using namespace draw;

constexpr int kSide = 32;

struct OracleCase {
    const char* name;
    std::function<void()> draw;
    int tolerance;      // largest channel difference allowed on a pixel
    int pixelsAllowed;  // pixels allowed beyond it
    const char* why;
    // What the fixed backend draws as the oracle instead of `draw`, where a driver's own path
    // for those words breaks GL's rules; empty: `draw` itself.
    std::function<void()> reference = {};
};

// A small perspective camera looking at the origin from z = 3.
void camera() {
    matrixMode(MatrixMode::Projection);
    loadIdentity();
    perspective(50.0, 1.0, 0.5, 20.0);
    matrixMode(MatrixMode::ModelView);
    loadIdentity();
    lookAt(0.3, 0.4, 3.0, 0, 0, 0, 0, 1, 0);
}

// An 8x8 texture: red across, green up, blue constant; alpha (RGBA only) a ramp across.
Name makeTexture(bool withAlpha) {
    Name texture = 0;
    genTextures(1, &texture);
    bindTexture(texture);
    texParameter(TexParam::MinFilter, TexValue::Linear);
    texParameter(TexParam::MagFilter, TexValue::Linear);
    const int channels = withAlpha ? 4 : 3;
    std::vector<unsigned char> pixels(8 * 8 * static_cast<std::size_t>(channels));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            unsigned char* p = &pixels[static_cast<std::size_t>((y * 8 + x) * channels)];
            p[0] = static_cast<unsigned char>(x * 32 + 16);
            p[1] = static_cast<unsigned char>(y * 32 + 16);
            p[2] = 160;
            if (withAlpha) p[3] = static_cast<unsigned char>(x * 36);
        }
    pixelStore(PixelStore::UnpackAlignment, 1);
    texImage2D(withAlpha ? InternalFormat::Components4 : InternalFormat::Components3, 8, 8,
               withAlpha ? PixelFormat::Rgba : PixelFormat::Rgb, pixels.data());
    return texture;
}

// A bumpy square grid of quads with normals that lean across it, corner colours varying.
void bumpyGrid(Primitive primitive = Primitive::Quads) {
    const int n = 6;
    auto put = [](int i, int j) {
        const float x = -1.0f + 2.0f * static_cast<float>(i) / n;
        const float y = -1.0f + 2.0f * static_cast<float>(j) / n;
        const float z = 0.25f * std::sin(2.0f * x) * std::cos(3.0f * y);
        normal(0.6f * x, 0.5f * y, 0.8f);
        color(0.5f + 0.5f * x, 0.5f + 0.5f * y, 0.6f, 1.0f);
        texCoord(0.5f + 0.5f * x, 0.5f + 0.5f * y);
        vertex(x, y, z);
    };
    if (primitive == Primitive::Quads) {
        begin(Primitive::Quads);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) put(i, j), put(i + 1, j), put(i + 1, j + 1), put(i, j + 1);
        end();
    } else {
        for (int j = 0; j < n; ++j) {
            begin(Primitive::QuadStrip);
            for (int i = 0; i <= n; ++i) put(i, j), put(i, j + 1);
            end();
        }
    }
}

// The show's light and material: a direction, the scene ambient, the material latched
// through colour material and set explicitly.
void showLight() {
    const float direction[4] = {0.4f, 0.7f, 0.6f, 0.0f};
    lightPosition(direction);
    const float ambient[4] = {0.3f, 0.25f, 0.2f, 0.0f};
    lightModelAmbient(ambient);
    enable(Cap::Lighting);
    enable(Cap::Light0);
    const float materialAmbient[4] = {0.4f, 0.5f, 0.6f, 1.0f};
    const float materialDiffuse[4] = {0.9f, 0.7f, 0.5f, 1.0f};
    material(Face::Front, MaterialColor::Ambient, materialAmbient);
    material(Face::Front, MaterialColor::Diffuse, materialDiffuse);
}

void fogOn() {
    fogMode(FogMode::Exp2);
    const float colour[4] = {0.2f, 0.25f, 0.36f, 1.0f};
    fogColor(colour);
    fogDensity(0.35f);
    enable(Cap::Fog);
}

// A list of a fan that sets no attribute (it takes the colour, normal and texture coordinate
// current at the call) and, moved and shrunk inside the list, the bumpy grid with colours of
// its own.
Name fanAndGridList() {
    const Name list = genLists(1);
    newList(list);
    begin(Primitive::TriangleFan);
    vertex(-1.0f, 0.7f, 0.2f), vertex(-1.3f, 0.3f, 0.2f), vertex(-0.6f, 0.3f, 0.2f), vertex(-0.5f, 0.9f, 0.2f);
    vertex(-0.9f, 1.2f, 0.2f);
    end();
    pushMatrix();
    translate(0.35f, -0.2f, 0);
    scale(0.6f, 0.6f, 0.6f);
    bumpyGrid();
    popMatrix();
    endList();
    return list;
}

// A triangle with no attributes of its own: it shows the colour current after what came before.
void currentColourTriangle(float x, float y) {
    begin(Primitive::Triangles);
    vertex(x, y, 0.3f), vertex(x + 0.4f, y, 0.3f), vertex(x + 0.2f, y + 0.35f, 0.3f);
    end();
}

// A letter-like outline: a ring (a 24-sided outer contour anticlockwise, a square hole
// clockwise) crossed by a bar that overlaps it, which the non-zero rule fills as one.
platform::GlyphOutline ringGlyph() {
    platform::GlyphOutline glyph;
    std::vector<platform::GlyphPoint> outer, hole, bar;
    for (int i = 0; i < 24; ++i) {
        const double a = 2 * 3.14159265358979 * i / 24;
        outer.push_back({0.5 + 0.45 * std::cos(a), 0.5 + 0.45 * std::sin(a)});
    }
    hole = {{0.35, 0.35}, {0.35, 0.65}, {0.65, 0.65}, {0.65, 0.35}};
    bar = {{0.1, 0.42}, {1.05, 0.42}, {1.05, 0.58}, {0.1, 0.58}};
    glyph.contours = {outer, hole, bar};
    glyph.advance = 1.1;
    return glyph;
}

// GL runs a called list's commands as if they were issued in its place, nested calls
// included: the current colour after a call is the last one the called list set, and a list
// may set a colour part way through a primitive. With `asLists` the words are compiled into
// an outer list that calls an inner one twice; without, the same words are issued directly,
// which is what the lists must draw. The directly issued words are the fixed backend's oracle
// here because Mesa 25.0's display lists break this rule (after the nested call, the quad
// takes the colour set before the call, and the strip's first corners stay yellow), while its
// immediate mode keeps it, as Mesa 22.3's lists and immediate mode both do.
void listCallingAList(bool asLists) {
    camera();
    const Name inner = asLists ? genLists(2) : 0;
    const Name outer = inner + 1;
    const auto innerWords = [] {
        begin(Primitive::Triangles);
        color(1, 0, 0), vertex(-0.9f, -0.9f, 0), color(0, 1, 0), vertex(-0.3f, -0.9f, 0);
        color(0, 0, 1), vertex(-0.6f, -0.4f, 0);
        end();
        translate(0.5f, 0.1f, 0);
    };
    const auto callInner = [&] { asLists ? callList(inner) : innerWords(); };
    const auto outerWords = [&] {
        color(0.8f, 0.8f, 0.2f);
        callInner();
        // No colour of its own after the call: the one the inner list left, blue.
        begin(Primitive::Quads);
        vertex(-0.9f, -0.2f, 0), vertex(-0.5f, -0.2f, 0), vertex(-0.5f, 0.2f, 0), vertex(-0.9f, 0.2f, 0);
        end();
        callInner();
        // A colour set part way through a strip: the first two corners take the call's colour.
        begin(Primitive::TriangleStrip);
        vertex(-0.9f, 0.4f, 0), vertex(-0.9f, 0.9f, 0), color(1, 1, 0), vertex(-0.4f, 0.4f, 0), vertex(-0.4f, 0.9f, 0);
        end();
    };
    const auto callOuter = [&] { asLists ? callList(outer) : outerWords(); };
    if (asLists) {
        newList(inner);
        innerWords();
        endList();
        newList(outer);
        outerWords();
        endList();
    }
    callOuter();
    currentColourTriangle(0.5f, -0.9f);
    loadIdentity();
    lookAt(0.3, 0.4, 3.0, 0, 0, 0, 0, 1, 0);
    translate(0.3f, 0.9f, 0);
    color(0.2f, 0.9f, 0.9f);
    callOuter();
}

const std::vector<OracleCase>& oracleCases() {
    static const std::vector<OracleCase> cases = {
        {"smooth triangles, strip and fan",
         [] {
             camera();
             begin(Primitive::Triangles);
             color(1, 0, 0), vertex(-1, -1, 0), color(0, 1, 0), vertex(0, -1, 0), color(0, 0, 1), vertex(-0.5f, 0, 0);
             end();
             begin(Primitive::TriangleStrip);
             for (int i = 0; i < 6; ++i) color(0.2f * i, 1 - 0.15f * i, 0.5f), vertex(0.1f + 0.18f * i, -1 + (i % 2) * 0.8f, 0);
             end();
             begin(Primitive::TriangleFan);
             color(1, 1, 1), vertex(-0.5f, 0.6f, 0);
             for (int i = 0; i < 5; ++i) color(0.2f * i, 0.3f, 1 - 0.2f * i), vertex(-0.5f + 0.5f * std::cos(i * 0.6f), 0.6f + 0.5f * std::sin(i * 0.6f), 0);
             end();
         },
         1, 0, "same rasteriser and interpolation; the last bit of a colour may round the other way"},
        {"quads and quad strips with four corner colours",
         [] {
             camera();
             bumpyGrid(Primitive::Quads);
             translate(0.2f, 0.1f, -0.5f);
             bumpyGrid(Primitive::QuadStrip);
         },
         1, 0, "quads are split along GL's own diagonal, so only rounding differs"},
        {"lit with material and scene ambient",
         [] {
             camera();
             showLight();
             bumpyGrid();
         },
         2, 0, "the lighting sum is the same formula but evaluated in another order"},
        {"lit with colour material on the diffuse colour",
         [] {
             camera();
             showLight();
             colorMaterial(Face::Front, MaterialColor::Diffuse);
             enable(Cap::ColorMaterial);
             bumpyGrid();
         },
         2, 0, "as the lit case"},
        {"EXP2 fog over depth",
         [] {
             camera();
             fogOn();
             rotate(70, 1, 0, 0);
             scale(1.5f, 4.0f, 1.0f);
             bumpyGrid();
         },
         2, 0, "the fog factor is exp2 of the same product; interpolated eye depth may round differently"},
        {"lit and fogged, depth tested",
         [] {
             camera();
             enable(Cap::DepthTest);
             showLight();
             fogOn();
             rotate(-50, 1, 0.3f, 0);
             bumpyGrid();
             translate(0.1f, 0.1f, 0.2f);
             bumpyGrid(Primitive::QuadStrip);
         },
         2, 0, "as the lit and fogged cases; equal depths resolve the same"},
        {"texture modulate (RGB) and add (RGBA, blended)",
         [] {
             camera();
             makeTexture(false);
             enable(Cap::Texture2D);
             texEnvMode(TexEnvMode::Modulate);
             bumpyGrid();
             makeTexture(true);
             texEnvMode(TexEnvMode::Add);
             enable(Cap::Blend);
             blendFunc(Blend::SrcAlpha, Blend::OneMinusSrcAlpha);
             translate(0.3f, 0.2f, 0.3f);
             scale(0.6f, 0.6f, 0.6f);
             bumpyGrid();
         },
         2, 0, "texels are filtered by the same sampler; the combination rounds once more"},
        {"alpha test at 0.5 on a texture's alpha",
         [] {
             camera();
             makeTexture(true);
             enable(Cap::Texture2D);
             alphaFunc(Compare::GreaterEqual, 0.5f);
             enable(Cap::AlphaTest);
             bumpyGrid();
         },
         2, 2, "a fragment whose filtered alpha is within a rounding step of 0.5 may fall either side"},
        {"flat shading, lit, from a display list",
         [] {
             camera();
             showLight();
             shadeModel(ShadeModel::Flat);
             enable(Cap::CullFace);
             const Name list = genLists(1);
             newList(list);
             bumpyGrid(Primitive::QuadStrip);
             begin(Primitive::Triangles);
             normal(0, 0, 1), color(1, 0, 0), vertex(-1, -1, 0.5f), normal(0.5f, 0, 1), color(0, 1, 0), vertex(0, -1, 0.5f);
             normal(0, 0.5f, 1), color(0, 0, 1), vertex(-0.5f, 0, 0.5f);
             end();
             endList();
             callList(list);
             translate(0.5f, 0.5f, -1);
             callList(list);
         },
         2, 0, "each polygon takes GL's provoking vertex; the lit colour rounds as in the lit case"},
        {"a list drawn twice under other matrices and current colours",
         [] {
             camera();
             const Name list = fanAndGridList();
             color(1, 0.4f, 0.1f);
             callList(list);
             // After the list the colour is the grid's last one: the list leaves it current.
             currentColourTriangle(-1.2f, -1.1f);
             color(0.1f, 0.5f, 1);
             translate(0.9f, 0.7f, 0.4f);  // partly outside the view, where quads are cut b-d
             rotate(30, 0, 0, 1);
             callList(list);
         },
         2, 0, "as the quads case; the grid shrunk to a third of the picture spreads a colour ramp over fewer pixels, "
               "so a colour may round a level further"},
        {"a list that sets state",
         [] {
             camera();
             const Name texture = makeTexture(false);
             const Name list = genLists(1);
             newList(list);
             enable(Cap::Blend);
             blendFunc(Blend::SrcAlpha, Blend::OneMinusSrcAlpha);
             color(0.9f, 0.2f, 0.3f, 0.6f);
             begin(Primitive::Quads);
             vertex(-0.8f, -0.8f, 0.1f), vertex(0.2f, -0.8f, 0.1f), vertex(0.2f, 0.2f, 0.1f), vertex(-0.8f, 0.2f, 0.1f);
             end();
             // A textured quad added One/One, which the backend may take as an additive layer.
             blendFunc(Blend::One, Blend::One);
             bindTexture(texture);
             enable(Cap::Texture2D);
             color(0.5f, 0.5f, 0.5f);
             begin(Primitive::Quads);
             texCoord(0, 0), vertex(-0.2f, -0.2f, 0), texCoord(1, 0), vertex(0.8f, -0.2f, 0);
             texCoord(1, 1), vertex(0.8f, 0.8f, 0), texCoord(0, 1), vertex(-0.2f, 0.8f, 0);
             end();
             disable(Cap::Texture2D);
             blendFunc(Blend::SrcAlpha, Blend::OneMinusSrcAlpha);
             enable(Cap::Lighting);
             enable(Cap::Light0);
             shadeModel(ShadeModel::Flat);
             normal(0.3f, 0.3f, 0.9f);
             translate(0.3f, 0.2f, 0);
             endList();
             bumpyGrid();
             callList(list);
             // Blended, lit, flat and moved by the list: the grid again over what it drew.
             bumpyGrid(Primitive::QuadStrip);
         },
         2, 0, "as the lit and flat cases: the lighting sum and the blend round alike within two levels"},
        {"a list calling another list", [] { listCallingAList(true); }, 1, 0,
         "as the triangles case; the fixed backend draws the same words without lists, as GL's rule has it",
         [] { listCallingAList(false); }},
        {"a list's vertices inside the caller's begin and end, and a list that ends it",
         [] {
             camera();
             const Name corners = genLists(2);
             const Name closing = corners + 1;
             newList(corners);
             color(1, 0.5f, 0), vertex(-1, -1, 0), color(0, 0.5f, 1), vertex(0.5f, -1, 0);
             endList();
             newList(closing);
             color(0.2f, 1, 0.2f), vertex(-0.2f, 0.8f, 0);
             end();
             endList();
             begin(Primitive::Triangles);
             callList(corners);
             callList(closing);
             // The same corners moved, drawn as a fan the caller opens and closes itself.
             translate(0.3f, 0.3f, 0);
             begin(Primitive::TriangleFan);
             vertex(0.9f, 0.9f, 0);
             callList(corners);
             end();
             // A quad the list opens, with two corners of its own, which the caller ends.
             const Name opening = genLists(1);
             newList(opening);
             begin(Primitive::Quads);
             color(1, 1, 0.3f), vertex(-1.2f, 0.2f, 0), vertex(-0.6f, 0.2f, 0);
             endList();
             callList(opening);
             color(0.3f, 0.3f, 1), vertex(-0.6f, 0.9f, 0), vertex(-1.2f, 0.9f, 0);
             end();
         },
         1, 0, "as the triangles case"},
        {"a list of mixed primitives, called smooth and flat",
         [] {
             camera();
             pointSize(3.0f);
             const Name list = genLists(1);
             newList(list);
             begin(Primitive::Points);
             for (int i = 0; i < 6; ++i) color(1, 0.15f * i, 0), vertex(-1.2f + 0.2f * i, 1.1f, 0);
             end();
             begin(Primitive::Triangles);
             color(1, 0, 0), vertex(-1, -1, 0), color(0, 1, 0), vertex(-0.4f, -1, 0), color(0, 0, 1), vertex(-0.7f, -0.5f, 0);
             end();
             begin(Primitive::TriangleStrip);
             for (int i = 0; i < 6; ++i) color(0.2f * i, 1 - 0.15f * i, 0.5f), vertex(-0.3f + 0.18f * i, -1 + (i % 2) * 0.5f, 0);
             end();
             begin(Primitive::TriangleFan);
             color(1, 1, 1), vertex(-0.6f, 0.3f, 0);
             for (int i = 0; i < 5; ++i) color(0.2f * i, 0.3f, 1 - 0.2f * i), vertex(-0.6f + 0.4f * std::cos(i * 0.6f), 0.3f + 0.4f * std::sin(i * 0.6f), 0);
             end();
             pushMatrix();
             translate(0.6f, 0.3f, 0);
             scale(0.4f, 0.4f, 0.4f);
             bumpyGrid(Primitive::Quads);
             translate(0, -1.5f, 0);
             bumpyGrid(Primitive::QuadStrip);
             popMatrix();
             endList();
             callList(list);
             shadeModel(ShadeModel::Flat);
             translate(0.15f, -0.1f, 0.3f);
             callList(list);
         },
         1, 0, "as the triangles, quads and points cases; flat corners take GL's provoking vertex"},
        {"the tessellated letter list, lit, sphere-mapped, called three times",
         [] {
             camera();
             enable(Cap::DepthTest);
             enable(Cap::CullFace);
             showLight();
             enable(Cap::ColorMaterial);
             makeTexture(false);
             texGen(TexGenCoord::S, TexGenMode::SphereMap);
             texGen(TexGenCoord::T, TexGenMode::SphereMap);
             const Name list = genLists(1);
             newList(list);
             emitExtrudedGlyph(ringGlyph(), 0.2);
             endList();
             const float colours[3][3] = {{1, 0.3f, 0.2f}, {0.3f, 0.9f, 0.4f}, {0.5f, 0.6f, 1}};
             for (int i = 0; i < 3; ++i) {
                 pushMatrix();
                 translate(-1.4f + 0.9f * i, -0.6f + 0.5f * i, -0.4f * i);
                 rotate(35.0f + 40.0f * i, 0.4f, 1, 0.2f);
                 color(colours[i][0], colours[i][1], colours[i][2]);
                 if (i == 2) {
                     // The chrome letters' way: reflections of a texture added to the lit colour.
                     enable(Cap::TextureGenS);
                     enable(Cap::TextureGenT);
                     enable(Cap::Texture2D);
                     texEnvMode(TexEnvMode::Add);
                 }
                 callList(list);
                 popMatrix();
             }
         },
         3, 0, "as the lit and sphere-map cases"},
        {"sphere-map texgen, lit, texture add",
         [] {
             camera();
             showLight();
             makeTexture(false);
             texGen(TexGenCoord::S, TexGenMode::SphereMap);
             texGen(TexGenCoord::T, TexGenMode::SphereMap);
             enable(Cap::TextureGenS);
             enable(Cap::TextureGenT);
             enable(Cap::Texture2D);
             texEnvMode(TexEnvMode::Add);
             bumpyGrid();
         },
         3, 0, "the reflection vector's square root and division round per vertex and move the texel a little"},
        {"points of 1.5 and 3 pixels",
         [] {
             camera();
             pointSize(1.5f);
             begin(Primitive::Points);
             for (int i = 0; i < 40; ++i) color(0.02f * i, 1, 0.5f), vertex(std::sin(i * 1.3f), std::cos(i * 0.7f), 0.3f * std::sin(i * 1.0f));
             end();
             pointSize(3.0f);
             begin(Primitive::Points);
             for (int i = 0; i < 10; ++i) color(1, 0.1f * i, 0), vertex(0.8f * std::cos(i * 0.9f), 0.8f * std::sin(i * 1.1f), 0);
             end();
         },
         0, 0, "a point covers whole pixels around its snapped centre, the same set as GL's"},
        {"polygon line mode, 1 and 1.5 pixels wide, culled",
         [] {
             camera();
             enable(Cap::CullFace);
             polygonMode(Face::FrontAndBack, PolygonMode::Line);
             lineWidth(1.0f);
             color(0.1f, 0.1f, 0.1f);
             bumpyGrid();
             lineWidth(1.5f);
             color(1, 0.9f, 0.2f);
             translate(0.15f, 0.1f, 0.2f);
             rotate(20, 0, 0, 1);
             bumpyGrid();
             polygonMode(Face::FrontAndBack, PolygonMode::Fill);
         },
         10, 8,
         "a line's colour is interpolated along it by the rasteriser's line setup, which polygon edges reach by "
         "another path, so a pixel of a colour ramp may differ by a few levels; wide lines are grown quads, not the "
         "rasteriser's own wide lines, so a line end may gain or lose a pixel"},
        {"push and pop of every attribute and of the texture group",
         [] {
             camera();
             color(0.2f, 0.6f, 0.9f);
             pushAttrib(AttribGroup::All);
             enable(Cap::Blend);
             blendFunc(Blend::One, Blend::One);
             color(1, 0, 0);
             showLight();
             popAttrib();
             const Name texture = makeTexture(false);
             pushAttrib(AttribGroup::Texture);
             enable(Cap::Texture2D);
             texEnvMode(TexEnvMode::Add);
             bindTexture(0);
             popAttrib();
             (void)texture;
             bumpyGrid();
         },
         2, 0, "the restored state draws the modulated texture with the saved colour"},
        {"copy from the framebuffer into a texture",
         [] {
             camera();
             showLight();
             bumpyGrid();
             disable(Cap::Lighting);
             const Name texture = makeTexture(false);
             bindTexture(texture);
             texImage2D(InternalFormat::Components3, 16, 16, PixelFormat::Rgb, nullptr);
             copyTexSubImage2D(0, 0, 8, 8, 16, 16);
             clear(ColorBufferBit | DepthBufferBit);
             enable(Cap::Texture2D);
             color(1, 1, 1);
             matrixMode(MatrixMode::Projection);
             loadIdentity();
             matrixMode(MatrixMode::ModelView);
             loadIdentity();
             begin(Primitive::Quads);
             texCoord(0, 0), vertex(-0.9f, -0.9f, 0), texCoord(1, 0), vertex(0.9f, -0.9f, 0);
             texCoord(1, 1), vertex(0.9f, 0.9f, 0), texCoord(0, 1), vertex(-0.9f, 0.9f, 0);
             end();
         },
         2, 0, "the copied texels are the lit picture's, magnified by the same sampler"},
        {"blending, scissor, colour mask, depth mask and polygon offset",
         [] {
             camera();
             enable(Cap::DepthTest);
             depthFunc(Compare::LessEqual);
             bumpyGrid();
             enable(Cap::PolygonOffsetFill);
             polygonOffset(-1.0f, -1.0f);
             depthMask(false);
             enable(Cap::Blend);
             blendFunc(Blend::One, Blend::One);
             enable(Cap::ScissorTest);
             scissor(4, 6, 20, 18);
             colorMask(true, false, true, true);
             color(0.3f, 0.3f, 0.3f);
             rotate(15, 0, 0, 1);
             bumpyGrid();
         },
         1, 0, "fixed state is GL's own; only the colours' rounding differs"},
        {"overlapping additive layers: scaled, turned, tilted, two textures, colours above 1",
         [] {
             camera();
             const Name rgb = makeTexture(false);
             const Name rgba = makeTexture(true);
             enable(Cap::Texture2D);
             enable(Cap::Blend);
             blendFunc(Blend::One, Blend::One);
             enable(Cap::CullFace);
             enable(Cap::ScissorTest);
             scissor(0, 3, kSide, kSide - 7);
             // Each layer a square turned about the view axis, scaled, some tilted away (a
             // projective texture map), coloured with components above 1 (clamped to 1).
             const struct {
                 Name texture;
                 float angle, tilt, sx, sy, r, g, b;
             } layers[] = {
                 {rgb, 0, 0, 1.6f, 1.6f, 0.35f, 0.0f, 0.0f},   {rgb, 0, 0, 1.65f, 1.65f, 0.0f, 0.3f, 0.25f},
                 {rgba, 20, 0, 1.4f, 1.5f, 0.15f, 0.0f, 0.0f}, {rgba, -35, 40, 1.5f, 1.9f, 2.7f, 0.2f, 0.1f},
                 {rgb, 50, -30, 1.4f, 1.4f, 0.1f, 1.4f, 0.3f}, {rgba, 10, 0, 1.5f, 1.5f, 0.1f, 0.1f, 0.4f},
             };
             for (const auto& l : layers) {
                 bindTexture(l.texture);
                 pushMatrix();
                 color(l.r, l.g, l.b);
                 rotate(l.tilt, 1, 0, 0);
                 rotate(l.angle, 0, 0, 1);
                 scale(l.sx, l.sy, 1);
                 begin(Primitive::Quads);
                 texCoord(0.1f, 0.0f), vertex(-1, -1, 0), texCoord(0.9f, 0.1f), vertex(1, -1, 0);
                 texCoord(1.0f, 0.9f), vertex(1, 1, 0), texCoord(0.2f, 0.8f), vertex(-1, 1, 0);
                 end();
                 popMatrix();
             }
             // A back-facing layer is culled; a triangle drawn between layers keeps its place.
             pushMatrix();
             rotate(180, 0, 1, 0);
             begin(Primitive::Quads);
             texCoord(0, 0), vertex(-1, -1, 0), texCoord(1, 0), vertex(1, -1, 0);
             texCoord(1, 1), vertex(1, 1, 0), texCoord(0, 1), vertex(-1, 1, 0);
             end();
             popMatrix();
             disable(Cap::Texture2D);
             begin(Primitive::Triangles);
             color(0.2f, 0.2f, 0.2f), vertex(-1, -1, 0), vertex(0.5f, -1, 0), vertex(-1, 0.5f, 0);
             end();
             enable(Cap::Texture2D);
             bindTexture(rgb);
             color(0.3f, 0.3f, 0.3f);
             begin(Primitive::Quads);
             texCoord(0, 0), vertex(-0.5f, -0.5f, 0), texCoord(1, 0), vertex(0.5f, -0.5f, 0);
             texCoord(1, 1), vertex(0.5f, 0.5f, 0), texCoord(0, 1), vertex(-0.5f, 0.5f, 0);
             end();
             translate(0.1f, 0.05f, 0);
             begin(Primitive::Quads);
             texCoord(0, 0), vertex(-0.5f, -0.5f, 0), texCoord(1, 0), vertex(0.5f, -0.5f, 0);
             texCoord(1, 1), vertex(0.5f, 0.5f, 0), texCoord(0, 1), vertex(-0.5f, 0.5f, 0);
             end();
         },
         3, 0,
         "summed in one pass, the layers' colour is rounded once instead of once per layer, so a pixel where n "
         "layers overlap may differ by up to n/2 levels; texture coordinates come from the same plane by another "
         "formula"},
    };
    return cases;
}

class ShaderOracleGL : public ::testing::TestWithParam<platform::GlProfile> {};

TEST_P(ShaderOracleGL, EveryCaseMatchesTheFixedFunctionPicture) {
    for (const OracleCase& c : oracleCases()) {
        SCOPED_TRACE(c.name);
        OraclePicture fixed, shader;
        std::string error;
        ASSERT_TRUE(drawOraclePicture(platform::GlProfile::Compatibility, kSide, kSide,
                                      c.reference ? c.reference : c.draw, fixed, error))
            << error;
        ASSERT_TRUE(drawOraclePicture(GetParam(), kSide, kSide, c.draw, shader, error)) << error;
        const PictureDifference d = comparePictures(fixed, shader, c.tolerance);
        EXPECT_LE(d.pixelsOver, c.pixelsAllowed)
            << "largest channel difference " << d.largest << ", mean signed " << d.meanSigned << " (" << c.why
            << ")\n"
            << differenceMap(fixed, shader, c.tolerance);
        // A case that draws nothing would compare black with black.
        int lit = 0;
        for (std::size_t p = 0; p < fixed.rgba.size(); p += 4) lit += fixed.rgba[p] + fixed.rgba[p + 1] + fixed.rgba[p + 2] > 0;
        EXPECT_GT(lit, 20);
    }
}

// The window and the off-screen target keep a state each, as two GL contexts do: the window
// draws a blended, lit, fogged, rotated quad; the target, drawn in between, starts from GL's
// initial state (white, no blending, identity matrices) and changes matrices, colour and
// switches of its own, which the window's second quad must not see.
TEST_P(ShaderOracleGL, WindowAndOffscreenTargetKeepTheirOwnState) {
    int windowDraws = 0;
    // The first of the window's two drawings sets its state, the second finds it kept.
    auto windowDraw = [&windowDraws] {
        if (windowDraws++ % 2 == 0) {
            camera();
            showLight();
            fogOn();
            enable(Cap::Blend);
            blendFunc(Blend::One, Blend::One);
            rotate(20, 0, 0, 1);
        }
        color(0.3f, 0.2f, 0.1f);
        bumpyGrid();
    };
    auto targetDraw = [] {
        // GL's initial state: white, unlit, unblended, identity matrices.
        begin(Primitive::Quads);
        vertex(-0.5f, -0.5f, 0), vertex(0.5f, -0.5f, 0), vertex(0.5f, 0.5f, 0), vertex(-0.5f, 0.5f, 0);
        end();
        matrixMode(MatrixMode::Projection);
        scale(0.1f, 0.1f, 0.1f);
        color(0, 1, 0);
        enable(Cap::CullFace);
        cullFace(Face::FrontAndBack);
    };
    OraclePicture fixedWindow, fixedTarget, shaderWindow, shaderTarget;
    std::string error;
    ASSERT_TRUE(drawOracleTargets(platform::GlProfile::Compatibility, kSide, windowDraw, targetDraw, fixedWindow,
                                  fixedTarget, error))
        << error;
    ASSERT_TRUE(drawOracleTargets(GetParam(), kSide, windowDraw, targetDraw, shaderWindow, shaderTarget, error))
        << error;
    // The target's quad covers its middle half in white, exactly.
    EXPECT_EQ(fixedTarget.rgba[(16 * kSide + 16) * 4], 255);
    EXPECT_EQ(comparePictures(fixedTarget, shaderTarget, 0).pixelsOver, 0)
        << differenceMap(fixedTarget, shaderTarget, 0);
    // The window's picture is twice the lit, fogged grid added up; rounding as in those cases.
    const PictureDifference d = comparePictures(fixedWindow, shaderWindow, 2);
    EXPECT_EQ(d.pixelsOver, 0) << "largest " << d.largest << "\n" << differenceMap(fixedWindow, shaderWindow, 2);
}

// A compiled list draws the triangles its words draw, with the same state: the letter list
// called under three placements (one partly outside the view, so its walls are cut b-d) gives
// the picture of the same words drawn directly, pixel for pixel.
TEST_P(ShaderOracleGL, CompiledLetterListDrawsWhatItsWordsDraw) {
    auto scene = [](bool fromList) {
        return [fromList] {
            camera();
            enable(Cap::DepthTest);
            showLight();
            Name list = 0;
            if (fromList) {
                list = genLists(1);
                newList(list);
                emitExtrudedGlyph(ringGlyph(), 0.2);
                endList();
            }
            for (int i = 0; i < 3; ++i) {
                pushMatrix();
                translate(-1.6f + 1.0f * i, -0.5f + 0.4f * i, -0.3f * i);
                rotate(25.0f + 50.0f * i, 0.4f, 1, 0.2f);
                color(0.3f * i, 0.8f, 1 - 0.3f * i);
                if (fromList) {
                    callList(list);
                } else {
                    emitExtrudedGlyph(ringGlyph(), 0.2);
                }
                popMatrix();
            }
        };
    };
    OraclePicture direct, compiled;
    std::string error;
    ASSERT_TRUE(drawOraclePicture(GetParam(), kSide, kSide, scene(false), direct, error)) << error;
    ASSERT_TRUE(drawOraclePicture(GetParam(), kSide, kSide, scene(true), compiled, error)) << error;
    const PictureDifference d = comparePictures(direct, compiled, 0);
    EXPECT_EQ(d.pixelsOver, 0) << differenceMap(direct, compiled, 0);
    int lit = 0;
    for (std::size_t p = 0; p < direct.rgba.size(); p += 4) lit += direct.rgba[p] + direct.rgba[p + 1] + direct.rgba[p + 2] > 0;
    EXPECT_GT(lit, 100);
}

INSTANTIATE_TEST_SUITE_P(CoreAndEs, ShaderOracleGL,
                         ::testing::Values(platform::GlProfile::Core, platform::GlProfile::Es),
                         [](const auto& info) { return info.param == platform::GlProfile::Core ? "Core" : "Es"; });

}  // namespace
