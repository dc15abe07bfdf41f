#include "show/main_demo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <future>
#include <system_error>
#include <utility>

#include "math/billboard.h"
#include "math/random.h"
#include "math/scalar.h"
#include "render/draw/draw.h"
#include "render/render_context.h"
#include "render/render_scale.h"
#include "render/texture_slot.h"

MainDemo* gCurrentDemo = nullptr;

namespace {

constexpr int kMeshPoints = 2500;
constexpr int kTriangulatedPoints = 2470;
constexpr int kMeshTriangleRoom = 7500;
constexpr int kPatternSize = 512;
constexpr size_t kBlurBufferBytes = 128 * 128 * 3;

// The ground's point cloud: 2500 random points in [-2, 2]², sorted by x with an exchange
// sort (the exact sort fixes the order of equal x, and so the triangle list).
void makePointCloud(std::vector<MeshPoint>& points, ShowRandom& random) {
    points.assign(kMeshPoints, MeshPoint{});
    for (MeshPoint& p : points) {
        random.next01();
        random.next01();
        random.next01();
        const double r4 = random.next01();
        const double r5 = random.next01();
        p = MeshPoint{4 * r5 - 2, 4 * r4 - 2, 0};
    }
    for (int i = 0; i < kMeshPoints; ++i) {
        for (int j = i + 1; j < kMeshPoints; ++j) {
            if (points[i].x > points[j].x) std::swap(points[i], points[j]);
        }
    }
}

// "textures/512c.jpg" turned by 180°, kept as the 512x512 image of slot 2. A picture of
// another size is cut or padded with black to 512x512 so the later uploads stay in bounds.
void loadPattern(RenderContext& ctx, std::vector<uint8_t>& pattern) {
    pattern.assign(kPatternSize * kPatternSize * 3, 0);
    int width = 0;
    int height = 0;
    unsigned char* pixels = ctx.decodeJpegToPixels("textures/512c.jpg", width, height);
    if (!pixels) return;
    const int rows = std::min(height, kPatternSize);
    const int columns = std::min(width, kPatternSize);
    for (int row = 0; row < rows; ++row) {
        std::memcpy(&pattern[static_cast<size_t>(row) * kPatternSize * 3],
                    pixels + static_cast<size_t>(row) * width * 3, static_cast<size_t>(columns) * 3);
    }
    std::free(pixels);
}

std::future<GroundMesh> gPrefetchedGround;

}  // namespace

GroundMesh makeGroundMesh() {
    // A generator of its own, seeded and advanced as the show's would be: nothing else draws
    // between these draws and the next reseed, so the show's sequence is unchanged, and the
    // mesh can be made on any thread.
    ShowRandom random;
    random.seed(51000);
    for (int i = 0; i < 200; ++i) random.next01();
    GroundMesh mesh;
    makePointCloud(mesh.points, random);
    // The triangulation writes its enclosing triangle into points 2470..2472.
    mesh.triangles.assign(kMeshTriangleRoom, MeshTriangle{});
    triangulate(kTriangulatedPoints, mesh.points.data(), mesh.triangles.data(), mesh.triangleCount,
                kMeshTriangleRoom);
    return mesh;
}

void prefetchGroundMesh() {
    try {
        gPrefetchedGround = std::async(std::launch::async, makeGroundMesh);
    } catch (const std::system_error&) {
        gPrefetchedGround = {};  // no thread to be had: init makes the mesh in place
    }
}

MainDemo::MainDemo() {
    for (Matrix4& m : ifsMatrices) m.setIdentity();
    for (Vec3& offset : ifsOffsets) offset = Vec3(0, 0, 0);
}

void MainDemo::resizePictureTextures(RenderContext& ctx) {
    for (const int slot : {textureBase + 0, textureBase + 200}) {
        draw::Name& name = ctx.textureSlots[slot + ctx.textureSlotBase];
        if (name) draw::deleteTextures(1, &name);
        name = 0;
    }
    ctx.createEmptyTexture(textureBase + 0, screenTextureSide(), screenTextureSide());
    ctx.createEmptyTexture(textureBase + 200, scaledPixels(kSecondSequenceSide), scaledPixels(kSecondSequenceSide));
}

void MainDemo::init(RenderContext& ctx) {
    textureBase = 0;
    plantListsCompiled = 0;
    // A new demo starts with an empty table of its own slots, so a slot it never fills binds
    // no texture rather than one an earlier demo of the same context left there. The
    // absolute slots (the film grain) belong to the show and stay.
    draw::Name* const slots = ctx.textureSlots.data() + ctx.textureSlotBase;
    std::fill(slots, slots + kAbsoluteSlotStart, 0u);
    meshPointCount = kMeshPoints;
    flickerTimer = 0;
    savedFovOffset = 0;
    GroundMesh ground = gPrefetchedGround.valid() ? gPrefetchedGround.get() : makeGroundMesh();
    meshPoints = std::move(ground.points);
    meshTriangles = std::move(ground.triangles);
    meshTriangleCount = ground.triangleCount;

    ctx.zNear = 0.1;
    ctx.zFar = 100;

    loadPattern(ctx, patternPixels);

    const int base = textureBase;
    ctx.createEmptyTexture(base + 1, 128, 128);
    ctx.createEmptyTexture(base + 800, 64, 64);
    ctx.createEmptyTexture(base + 0, screenTextureSide(), screenTextureSide());
    ctx.createEmptyTexture(base + 200, scaledPixels(kSecondSequenceSide), scaledPixels(kSecondSequenceSide));
    ctx.createEmptyTexture(base + 252, 128, 128);
    ctx.createEmptyTexture(base + 2, 512, 512);
    patternUploaded = false;
    ctx.createEmptyTexture(base + 51, 256, 256);
    ctx.createEmptyTexture(base + 52, 128, 128);

    ctx.loadJpegTexture("textures/envmap5ac.jpg", base + 11);
    ctx.loadJpegTextureWithAlpha("textures/leaf.jpg", "textures/leafa.jpg", base + 12);
    ctx.loadJpegTexture("textures/text.jpg", base + 50);
    ctx.loadJpegTexture("textures/kirrow.jpg", base + 70);
    ctx.loadJpegTexture("textures/bemly.jpg", base + 72);
    ctx.loadJpegTexture("textures/vantrel.jpg", base + 71);
    ctx.loadJpegTexture("textures/blob41b.jpg", base + 13);
    ctx.loadJpegTexture("textures/lorb.jpg", base + 99);
    ctx.loadJpegTexture("textures/round1.jpg", base + 101);

    blurBufferA.assign(kBlurBufferBytes, 0);
    blurBufferB.assign(kBlurBufferBytes, 0);

    reseedRandom(54540);
    for (double& angle : ifsAngles) angle = random01() * 2 * kPi;

    bindTextureSlot(ctx, base + 2);
    draw::texParameter(draw::TexParam::MagFilter, draw::TexValue::Nearest);
    draw::texParameter(draw::TexParam::MinFilter, draw::TexValue::Nearest);

    warpTimer = 0;
    jitterTimer = 0;
    warpArmed = 0;

    fluid.create(64);

    unscaledTime = 0;
    demoTime = 0;
}
