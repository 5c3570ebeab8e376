// What the porting proper needs of the binding's entry points (opgl_entry_points.cpp).
#pragma once

#include <GLES/gl.h>

namespace opgl {

// Kept for glGetError, which reports it before the library's own.
void keepError(GLenum error);
// The OES entry points of the current context, looked up once.
void resolveExtensions();
// The library is let go: the entry points and the kept errors with it.
void resetEntryPoints();

}  // namespace opgl
