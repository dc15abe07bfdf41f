#pragma once
// The compiled programs of the shader backend, one per combination of state features, made
// the first time a combination is drawn and kept for the life of the GL context.

#include <string>
#include <unordered_map>

#include "render/draw/shader_source.h"

namespace draw {

struct ShaderProgram {
    unsigned program = 0;
    int modelViewProjection = -1;
    int modelView = -1;
    int normalMatrix = -1;
    int textureMatrix = -1;
    int lightDirection = -1;
    int sceneAmbient = -1;
    int materialAmbient = -1;
    int materialDiffuse = -1;
    int viewport = -1;
    int size = -1;
    int texture = -1;
    int fogColor = -1;
    int fogDensity = -1;
    int alphaReference = -1;
};

// Compiles and links the sources; on failure returns a program 0 with the driver's log.
ShaderProgram buildShaderProgram(const ShaderSource& source, std::string& log);

class ShaderProgramCache {
public:
    explicit ShaderProgramCache(ShaderDialect dialect) : dialect_(dialect) {}
    // The program for these features (0 when the driver cannot build it; the log is printed once).
    const ShaderProgram& programFor(const ShaderFeatures& features);
    void release();
    ShaderDialect dialect() const { return dialect_; }

private:
    ShaderDialect dialect_;
    std::unordered_map<std::uint32_t, ShaderProgram> programs_;
};

}  // namespace draw
