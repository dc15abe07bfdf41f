#include "capture/frame_output.h"

#include "capture/screen_readback.h"

namespace {

// Averages the factor x factor block of the picture texture behind each frame pixel. The
// texture is sampled at texel centres with nearest filtering, so every texel counts once.
constexpr const char* kBoxFilterSource = R"(#version 120
uniform sampler2D picture;
uniform int factor;
uniform vec2 origin;
uniform vec2 texel;
void main() {
    vec2 block = floor(gl_FragCoord.xy - origin) * float(factor);
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            if (i < factor && j < factor)
                sum += texture2D(picture, (block + vec2(float(i), float(j)) + 0.5) * texel);
    gl_FragColor = sum / float(factor * factor);
}
)";

GLuint buildBoxFilter(std::string& error) {
    const GLuint shader = glsl::createShader(GL_FRAGMENT_SHADER);
    if (!shader) {
        error = "the GL driver has no shaders for the box filter";
        return 0;
    }
    glsl::shaderSource(shader, 1, &kBoxFilterSource, nullptr);
    glsl::compileShader(shader);
    GLint ok = GL_FALSE;
    glsl::getShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glsl::deleteShader(shader);
        error = "the GL driver cannot compile the box filter";
        return 0;
    }
    const GLuint program = glsl::createProgram();
    glsl::attachShader(program, shader);
    glsl::linkProgram(program);
    glsl::deleteShader(shader);  // goes with the program
    glsl::getProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glsl::deleteProgram(program);
        error = "the GL driver cannot link the box filter";
        return 0;
    }
    return program;
}

void drawBoxFiltered(const FrameOutput& output, const platform::FramebufferTarget& screen) {
    // The screen picture into the texture the filter reads.
    fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, screen.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindTexture(GL_TEXTURE_2D, output.pictureCopy);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, screen.width, screen.height);

    glViewport(output.pictureX, output.pictureY, output.pictureWidth, output.pictureHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glsl::useProgram(output.program);
    glsl::uniform1i(glsl::getUniformLocation(output.program, "picture"), 0);
    glsl::uniform1i(glsl::getUniformLocation(output.program, "factor"), output.supersample);
    glsl::uniform2f(glsl::getUniformLocation(output.program, "origin"), static_cast<float>(output.pictureX),
                    static_cast<float>(output.pictureY));
    glsl::uniform2f(glsl::getUniformLocation(output.program, "texel"), 1.0f / static_cast<float>(screen.width),
                    1.0f / static_cast<float>(screen.height));
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    glsl::useProgram(0);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

bool openFrameOutput(FrameOutput& output, int frameWidth, int frameHeight, int supersample,
                     const platform::FramebufferTarget& screen, std::string& error) {
    output = FrameOutput{};
    output.frameWidth = frameWidth;
    output.frameHeight = frameHeight;
    output.supersample = supersample;
    output.pictureWidth = screen.width / supersample;
    output.pictureHeight = screen.height / supersample;
    output.pictureX = (frameWidth - output.pictureWidth) / 2;
    output.pictureY = (frameHeight - output.pictureHeight) / 2;
    if (supersample == 1 && frameWidth == screen.width && frameHeight == screen.height) return true;

    if (!platform::createFramebufferTarget(output.frame, frameWidth, frameHeight)) {
        error = "the GL driver cannot make a " + std::to_string(frameWidth) + "x" + std::to_string(frameHeight) +
                " frame";
        fbo::bindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
        return false;
    }
    fbo::bindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    if (supersample > 1) {
        output.program = buildBoxFilter(error);
        if (!output.program) {
            closeFrameOutput(output);
            return false;
        }
        glPushAttrib(GL_TEXTURE_BIT);
        glGenTextures(1, &output.pictureCopy);
        glBindTexture(GL_TEXTURE_2D, output.pictureCopy);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, screen.width, screen.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glPopAttrib();
    }
    return true;
}

void closeFrameOutput(FrameOutput& output) {
    if (output.program) glsl::deleteProgram(output.program);
    if (output.pictureCopy) glDeleteTextures(1, &output.pictureCopy);
    platform::deleteFramebufferTarget(output.frame);
    output = FrameOutput{};
}

void readFrame(FrameOutput& output, const platform::FramebufferTarget& screen, std::vector<uint8_t>& rgb) {
    if (!output.frame.framebuffer) {
        readScreen(screen, rgb);
        return;
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    fbo::bindFramebuffer(GL_DRAW_FRAMEBUFFER, output.frame.framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, output.frameWidth, output.frameHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (output.supersample == 1) {
        fbo::bindFramebuffer(GL_READ_FRAMEBUFFER, screen.framebuffer);
        fbo::blitFramebuffer(0, 0, screen.width, screen.height, output.pictureX, output.pictureY,
                             output.pictureX + screen.width, output.pictureY + screen.height, GL_COLOR_BUFFER_BIT,
                             GL_NEAREST);
    } else {
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_STENCIL_TEST);
        glsl::activeTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        drawBoxFiltered(output, screen);
    }
    glPopAttrib();
    readScreen(output.frame, rgb);
    fbo::bindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
}
