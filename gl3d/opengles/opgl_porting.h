// The porting layer under the OpenGL ES binding: one EGL display, configuration and
// context for the process, and the one bound render target, an off-screen EGL surface
// that holds a copy of the target's pixels while OpenGL ES draws. The manager's rotation
// lock is held exactly while a target is bound, and release writes back only the clip.
//
// The OES entry points come from eglGetProcAddress only when GL_EXTENSIONS names their
// extension (Mesa has no matrix palette: its pointer calls answer non-zero, its other
// calls leave GL_INVALID_OPERATION). An error the binding reads to learn whether its own
// call failed is kept, and glGetError reports it first.
#pragma once

#include <GLES/gl.h>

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
// The target's pixels that the bind found changed go into the pbuffer when a call first
// needs them: the forwarders call RkOpglColourBufferUsed before a call that draws on or
// reads the colour buffer, and RkOpglClearing before glClear, after which the pixels are
// not needed when it clears every pixel and channel of the colour buffer.
void RkOpglColourBufferUsed();
void RkOpglClearing(GLbitfield mask);

// Which of the three OES extensions of the binding the library's context has; known
// once a target has been bound.
struct OpglExtensions {
  bool pointSizeArray, matrixPalette, drawTexture;
};
OpglExtensions RkOpglExtensions();

// The array-pointer forwarders: 0 when the library took the pointer, non-zero when it
// cannot (its context lacks the array's extension). bytes is what lies behind the
// pointer, -1 for an offset into a buffer object.
std::int32_t RkOpglVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t bytes);
std::int32_t RkOpglNormalPointer(GLenum type, GLsizei stride, const void* pointer, std::int64_t bytes);
std::int32_t RkOpglColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t bytes);
std::int32_t RkOpglTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t bytes);
std::int32_t RkOpglWeightPointerOES(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t bytes);
std::int32_t RkOpglMatrixIndexPointerOES(GLint size, GLenum type, GLsizei stride, const void* pointer,
                                         std::int64_t bytes);
std::int32_t RkOpglPointSizePointerOES(GLenum type, GLsizei stride, const void* pointer, std::int64_t bytes);
std::int32_t RkOpglBindBuffer(GLenum target, GLuint name);

// The OES calls that the library exports only through eglGetProcAddress. Without the
// extension they leave GL_INVALID_OPERATION for RkOpglGetError, as a library that lacks
// an entry point does.
void RkOpglDrawTexfOES(GLfloat x, GLfloat y, GLfloat z, GLfloat width, GLfloat height);
void RkOpglDrawTexiOES(GLint x, GLint y, GLint z, GLint width, GLint height);
void RkOpglDrawTexsOES(GLshort x, GLshort y, GLshort z, GLshort width, GLshort height);
void RkOpglCurrentPaletteMatrixOES(GLuint index);
void RkOpglLoadPaletteFromModelViewMatrixOES();
// glGetError, with the errors the binding kept reported first.
GLenum RkOpglGetError();
// Makes a library call and tells whether it raised an error; the error, and any the
// application had not read yet, stay for RkOpglGetError.
bool RkOpglCallSucceeded(void (*call)(void*), void* argument);
template <class Call>
bool RkOpglSucceeds(Call call) {
  return RkOpglCallSucceeded([](void* c) { (*static_cast<Call*>(c))(); }, &call);
}

}  // namespace opgl
