/*
 * Owns the one shader backend and points the drawing words at it for core and ES contexts; a
 * compatibility context stays on the default.
 */
#include "render/draw/backend_choice.h"

#include <memory>

#include "render/draw/draw_backend.h"
#include "render/draw/shader_backend.h"

namespace draw {

namespace {
std::unique_ptr<ShaderBackend>& shaderBackendInUse() {
    static std::unique_ptr<ShaderBackend> backend;
    return backend;
}
}  // namespace

void useBackendFor(platform::GlProfile profile) {
    releaseBackend();
    if (profile == platform::GlProfile::Compatibility) return;
    shaderBackendInUse() = std::make_unique<ShaderBackend>(
        profile == platform::GlProfile::Es ? ShaderDialect::GlslEs300 : ShaderDialect::Glsl330);
    useBackend(*shaderBackendInUse());
}

void releaseBackend() {
    // The words hold only a pointer to the backend, so they leave it before reset() destroys it.
    useDefaultBackend();
    shaderBackendInUse().reset();
}

}  // namespace draw
