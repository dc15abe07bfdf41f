#pragma once
// What the scene tests share: a demo object with a small synthetic ground and fluid image,
// a render context on the heap, glyph lists that draw one triangle each, plain textures,
// and counting of the primitives GL really receives (a GL_PRIMITIVES_GENERATED query: it
// counts before clipping, one per point, triangle or quad).

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "render/render_context.h"
#include "show/main_demo.h"
#include "support/gl_fixture.h"

// Query entry points of GL 1.5, exported by libGL; declared here because gl.h leaves them
// out unless GL_GLEXT_PROTOTYPES was defined before its first inclusion.
extern "C" {
void glGenQueries(GLsizei n, GLuint* ids);
void glDeleteQueries(GLsizei n, const GLuint* ids);
void glBeginQuery(GLenum target, GLuint id);
void glEndQuery(GLenum target);
void glGetQueryObjectuiv(GLuint id, GLenum pname, GLuint* params);
}
#ifndef GL_PRIMITIVES_GENERATED
#define GL_PRIMITIVES_GENERATED 0x8C87
#endif
#ifndef GL_QUERY_RESULT
#define GL_QUERY_RESULT 0x8866
#endif

namespace scenes_test {

// A grid of side x side points over [-1.8, 1.8]², two triangles per cell, the first edge
// of each along x; the fluid image filled with one value.
inline std::unique_ptr<MainDemo> makeDemo(uint8_t fluidValue = 0, int side = 11) {
    auto demo = std::make_unique<MainDemo>();
    demo->meshPointCount = side * side;
    demo->meshPoints.assign(static_cast<size_t>(side * side), MeshPoint{});
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            MeshPoint& p = demo->meshPoints[static_cast<size_t>(j * side + i)];
            p.x = -1.8 + 3.6 * i / (side - 1);
            p.y = -1.8 + 3.6 * j / (side - 1);
        }
    demo->meshTriangles.clear();
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            const int a = j * side + i;
            demo->meshTriangles.push_back({a, a + 1, a + side + 1});
            demo->meshTriangles.push_back({a, a + side + 1, a + side});
        }
    demo->meshTriangleCount = static_cast<int>(demo->meshTriangles.size());
    demo->fluid.N = 64;
    demo->fluid.fluidImage.assign(64 * 64 * 3, fluidValue);
    return demo;
}

inline std::unique_ptr<RenderContext> makeContext() { return std::make_unique<RenderContext>(); }

// 256 lists from the returned base, each one triangle, as the glyph lists are used.
inline GLuint makeTriangleGlyphs() {
    const GLuint base = glGenLists(256);
    for (GLuint c = 0; c < 256; ++c) {
        glNewList(base + c, GL_COMPILE);
        glBegin(GL_TRIANGLES);
        glNormal3f(0, 0, 1);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        glVertex3f(0, 1, 0);
        glEnd();
        glEndList();
    }
    return base;
}

// A size x size RGB texture of one colour, linear filtering, repeated.
inline GLuint makeTexture(uint8_t r, uint8_t g, uint8_t b, int size = 8) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size * 3));
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Counts the primitives issued while it is alive (points, lines, triangles, quads, one each).
class PrimitiveCount {
public:
    PrimitiveCount() {
        glGenQueries(1, &query_);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query_);
    }
    ~PrimitiveCount() {
        if (open_) glEndQuery(GL_PRIMITIVES_GENERATED);
        glDeleteQueries(1, &query_);
    }
    PrimitiveCount(const PrimitiveCount&) = delete;
    PrimitiveCount& operator=(const PrimitiveCount&) = delete;

    GLuint finish() {
        if (open_) glEndQuery(GL_PRIMITIVES_GENERATED);
        open_ = false;
        GLuint n = 0;
        glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &n);
        return n;
    }

private:
    GLuint query_ = 0;
    bool open_ = true;
};

template <typename Draw>
GLuint countPrimitives(Draw draw) {
    PrimitiveCount count;
    draw();
    return count.finish();
}

// Reads the RGB pixels of a rectangle of the current framebuffer.
inline std::vector<uint8_t> readRgb(int x, int y, int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 3));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

inline int maxByte(const std::vector<uint8_t>& pixels) {
    int m = 0;
    for (uint8_t v : pixels) m = v > m ? v : m;
    return m;
}

inline int minByte(const std::vector<uint8_t>& pixels) {
    int m = 255;
    for (uint8_t v : pixels) m = v < m ? v : m;
    return m;
}

// Scene tests change much GL state; each test starts from and returns to the same state.
class SceneTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        gluPerspective(75, 1.0, 0.01, 150);
        glMatrixMode(GL_MODELVIEW);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override {
        glPopAttrib();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The whole ground seen from above, straight down, orthographic: window depth 0.5 at z = 0.
    static void lookStraightDown() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-4, 4, -4, 4, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

}  // namespace scenes_test
