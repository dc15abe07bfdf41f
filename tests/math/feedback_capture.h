#pragma once
// Runs drawing code in GL feedback mode and returns the polygons that the pipeline emitted,
// each vertex with its window position, colour and texture coordinate.

#include <GL/gl.h>

#include <functional>
#include <vector>

struct FeedbackVertex {
    float x, y, z;     // window coordinates, depth in 0..1
    float r, g, b, a;  // colour
    float s, t, p, q;  // texture coordinate
};

using FeedbackPolygon = std::vector<FeedbackVertex>;

struct FeedbackCapture {
    std::vector<FeedbackPolygon> polygons;
    std::vector<FeedbackVertex> points;  // GL_POINTS, in the order drawn
    int otherTokens = 0;  // points, lines, bitmaps, pixels
    bool overflowed = false;
};

inline FeedbackCapture captureFeedback(const std::function<void()>& draw, int room = 1 << 20) {
    std::vector<GLfloat> buffer(static_cast<size_t>(room));
    glFeedbackBuffer(room, GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);

    FeedbackCapture capture;
    if (used < 0) {
        capture.overflowed = true;
        return capture;
    }
    constexpr int kVertexFloats = 3 + 4 + 4;
    for (GLint k = 0; k < used;) {
        const auto token = static_cast<GLenum>(buffer[static_cast<size_t>(k++)]);
        if (token == GL_POLYGON_TOKEN) {
            const int n = static_cast<int>(buffer[static_cast<size_t>(k++)]);
            FeedbackPolygon polygon;
            for (int v = 0; v < n; ++v) {
                const GLfloat* f = &buffer[static_cast<size_t>(k)];
                polygon.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]});
                k += kVertexFloats;
            }
            capture.polygons.push_back(polygon);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++k;
        } else if (token == GL_POINT_TOKEN) {
            const GLfloat* f = &buffer[static_cast<size_t>(k)];
            capture.points.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]});
            ++capture.otherTokens;
            k += kVertexFloats;
        } else if (token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            ++capture.otherTokens;
            k += kVertexFloats;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            ++capture.otherTokens;
            k += 2 * kVertexFloats;
        } else {
            ++capture.otherTokens;
            break;
        }
    }
    return capture;
}

// An orthographic view of the cube [-extent, extent]^3 on the whole viewport, so that
// window coordinates turn back into object coordinates with toObject.
struct OrthoView {
    double extent;
    int width, height;

    void apply() const {
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-extent, extent, -extent, extent, -extent, extent);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    double objectX(const FeedbackVertex& v) const { return (v.x / width * 2.0 - 1.0) * extent; }
    double objectY(const FeedbackVertex& v) const { return (v.y / height * 2.0 - 1.0) * extent; }
    double objectZ(const FeedbackVertex& v) const { return (1.0 - 2.0 * v.z) * extent; }
};
