/*
 * Builds GL programs from generated GLSL and keeps them by feature key. On a miss, programFor
 * generates the source, buildShaderProgram compiles, links and looks up the uniforms, and the
 * result is stored whether or not it worked. Program 0 marks a failure throughout, and the GL
 * calls need the context current.
 */
#include "render/draw/shader_programs.h"

#include <cstdio>

#include "platform/gl3_entry_points.h"

namespace draw {

namespace {

// Returns 0 on failure and appends to log, so messages from both stages can accumulate.
GLuint compile(GLenum kind, const std::string& text, std::string& log) {
    const GLuint shader = gl3::createShader(kind);
    const char* source = text.c_str();
    gl3::shaderSource(shader, 1, &source, nullptr);
    gl3::compileShader(shader);
    GLint ok = GL_FALSE;
    gl3::getShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        gl3::getShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
        log += buffer;
        gl3::deleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram buildShaderProgram(const ShaderSource& source, std::string& log) {
    ShaderProgram p;
    const GLuint vertex = compile(GL_VERTEX_SHADER, source.vertex, log);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, source.fragment, log);
    // Both stages are compiled before this test, so one log covers both; the one that succeeded
    // must still be freed.
    if (!vertex || !fragment) {
        if (vertex) gl3::deleteShader(vertex);
        if (fragment) gl3::deleteShader(fragment);
        return p;
    }
    const GLuint program = gl3::createProgram();
    gl3::attachShader(program, vertex);
    gl3::attachShader(program, fragment);
    gl3::linkProgram(program);
    // GL only marks an attached shader for deletion, so the program keeps both until it is deleted
    // itself.
    gl3::deleteShader(vertex);
    gl3::deleteShader(fragment);
    GLint ok = GL_FALSE;
    gl3::getProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        gl3::getProgramInfoLog(program, sizeof buffer, nullptr, buffer);
        log += buffer;
        gl3::deleteProgram(program);
        return p;
    }
    p.program = program;
    // A uniform the feature defines leave unused gets -1, such as uFogColor without FOG.
    auto where = [program](const char* name) { return gl3::getUniformLocation(program, name); };
    p.modelViewProjection = where("uModelViewProjection");
    p.modelView = where("uModelView");
    p.normalMatrix = where("uNormalMatrix");
    p.textureMatrix = where("uTextureMatrix");
    p.lightDirection = where("uLightDirection");
    p.sceneAmbient = where("uSceneAmbient");
    p.materialAmbient = where("uMaterialAmbient");
    p.materialDiffuse = where("uMaterialDiffuse");
    p.viewport = where("uViewport");
    p.size = where("uSize");
    p.texture = where("uTexture");
    p.fogColor = where("uFogColor");
    p.fogDensity = where("uFogDensity");
    p.alphaReference = where("uAlphaReference");
    // uniform1i writes to the program in use, so this must come first. The new program stays bound
    // on return.
    gl3::useProgram(program);
    if (p.texture >= 0) gl3::uniform1i(p.texture, 0);
    return p;
}

// The returned reference survives later insertions, as unordered_map does not move its elements,
// but ends with release.
const ShaderProgram& ShaderProgramCache::programFor(const ShaderFeatures& features) {
    const std::uint32_t key = featureKey(features);
    auto found = programs_.find(key);
    if (found != programs_.end()) return found->second;
    std::string log;
    ShaderProgram program = buildShaderProgram(shaderSource(features, dialect_), log);
    if (!program.program) std::fprintf(stderr, "halvex3: the GL driver cannot build a drawing shader: %s\n", log.c_str());
    // Failures are stored too, so a bad combination is not rebuilt on each draw.
    return programs_.emplace(key, program).first->second;
}

void ShaderProgramCache::release() {
    for (auto& [key, program] : programs_)
        if (program.program) gl3::deleteProgram(program.program);
    // Emptying the map makes the next programFor build afresh rather than return deleted names.
    programs_.clear();
}

}  // namespace draw
