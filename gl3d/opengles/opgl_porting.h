// The porting layer under the OpenGL ES binding: one EGL display, configuration and
// context for the process, and the one bound render target, an off-screen EGL surface
// that holds a copy of the target's pixels while OpenGL ES draws.
#pragma once

#include <cstdint>

struct GfxContext;

namespace opgl {

// Phase 1 sets up EGL (0, or -1 on any failure); other phases do nothing.
std::int32_t RkOpglInitialize(std::int32_t phase);
// Phase 4 releases EGL and a still bound target without copying it back.
void RkOpglFinalize(std::int32_t phase);
// Binds the target: 0, or -2 with nothing left made.
std::int32_t RkOpglStart(GfxContext* target, std::int32_t gameScreen);
// Waits for OpenGL ES, copies the pixels inside the target's clip back and unbinds.
void RkOpglFinish();
bool RkOpglIsBound();

}  // namespace opgl
