// The Cg layer of the shadowed pass. No Cg runtime exists on Linux and the show never
// creates a program, so every handle stays null: the operations keep the tables and the
// call sequence of the pass readable, and change nothing in the picture.

#include "render/render_context.h"

namespace {

bool validEntry(int program, int slot) {
    return program >= 0 && program < kCgProgramCount && slot >= 0 && slot < kCgParametersPerProgram;
}

}  // namespace

void RenderContext::initCg() {
    vertexProfile = kCgProfileArbVp1;
    fragmentProfile = kCgProfileArbFp1;
    cgContext = nullptr;  // a context of a runtime that does not exist
}

void RenderContext::lookupParameter(int program, int slot, const char*) {
    // Programs are never created, so a lookup by name finds nothing. Entries outside the
    // tables are ignored instead of written past their end.
    if (validEntry(program, slot)) cgParameters[program][slot] = nullptr;
}

void RenderContext::setModelViewProjection(int, int) {}
void RenderContext::setTextureMatrix(int, int) {}
void RenderContext::bindProgram(int) {}
void RenderContext::setParameter3(int, int, float, float, float) {}
void RenderContext::enableVertexProfile() {}
void RenderContext::enableFragmentProfile() {}
void RenderContext::disableVertexProfile() {}
void RenderContext::disableFragmentProfile() {}

void RenderContext::disableProfiles() {
    disableFragmentProfile();
    disableVertexProfile();
}
