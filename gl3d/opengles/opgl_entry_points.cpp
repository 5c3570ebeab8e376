// The binding's entry points beside the porting proper: the OES calls the library exports
// only through eglGetProcAddress, found once a context is current; the errors the binding
// keeps for glGetError; and the forwarders of the array pointers and the OES calls.
#include "gl3d/opengles/opgl_entry_points.h"

#include <EGL/egl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gl3d/opengles/opgl_porting.h"

namespace opgl {
namespace {

// The OES entry points the library exports only through eglGetProcAddress.
struct ExtensionCalls {
  bool resolved = false;
  OpglExtensions present{};
  PFNGLDRAWTEXFOESPROC drawTexf = nullptr;
  PFNGLDRAWTEXIOESPROC drawTexi = nullptr;
  PFNGLDRAWTEXSOESPROC drawTexs = nullptr;
  PFNGLCURRENTPALETTEMATRIXOESPROC currentPalette = nullptr;
  PFNGLLOADPALETTEFROMMODELVIEWMATRIXOESPROC loadPalette = nullptr;
  PFNGLWEIGHTPOINTEROESPROC weightPointer = nullptr;
  PFNGLMATRIXINDEXPOINTEROESPROC matrixIndexPointer = nullptr;
};

// Errors the binding took from the library (to learn whether its own call failed) or
// made for a call the library lacks; glGetError reports them before the library's own.
std::vector<GLenum> keptErrors;
ExtensionCalls extensions;

}  // namespace

void keepError(GLenum error) {
  if (error != GL_NO_ERROR && std::find(keptErrors.begin(), keptErrors.end(), error) == keptErrors.end())
    keptErrors.push_back(error);
}

namespace {

// The library keeps one flag per error kind: a few calls empty them all.
void keepLibraryErrors() {
  for (int i = 0; i < 8; ++i) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    keepError(error);
  }
}

bool named(const char* list, const char* extension) {
  std::size_t length = std::strlen(extension);
  for (const char* at = list ? std::strstr(list, extension) : nullptr; at; at = std::strstr(at + 1, extension))
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == 0)) return true;
  return false;
}

template <class Fn>
Fn entry(bool present, const char* name) {
  return present ? reinterpret_cast<Fn>(eglGetProcAddress(name)) : nullptr;
}

}  // namespace

// A stub of glvnd may stand behind a name the context does not have, so an entry point
// counts only when the extension string names its extension.
void resolveExtensions() {
  if (extensions.resolved) return;
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ExtensionCalls& e = extensions;
  e.present = {named(list, "GL_OES_point_size_array"), named(list, "GL_OES_matrix_palette"),
               named(list, "GL_OES_draw_texture")};
  e.drawTexf = entry<PFNGLDRAWTEXFOESPROC>(e.present.drawTexture, "glDrawTexfOES");
  e.drawTexi = entry<PFNGLDRAWTEXIOESPROC>(e.present.drawTexture, "glDrawTexiOES");
  e.drawTexs = entry<PFNGLDRAWTEXSOESPROC>(e.present.drawTexture, "glDrawTexsOES");
  e.currentPalette = entry<PFNGLCURRENTPALETTEMATRIXOESPROC>(e.present.matrixPalette, "glCurrentPaletteMatrixOES");
  e.loadPalette =
      entry<PFNGLLOADPALETTEFROMMODELVIEWMATRIXOESPROC>(e.present.matrixPalette, "glLoadPaletteFromModelViewMatrixOES");
  e.weightPointer = entry<PFNGLWEIGHTPOINTEROESPROC>(e.present.matrixPalette, "glWeightPointerOES");
  e.matrixIndexPointer = entry<PFNGLMATRIXINDEXPOINTEROESPROC>(e.present.matrixPalette, "glMatrixIndexPointerOES");
  e.resolved = true;
}

namespace {

void recordMissingCall() { keepError(GL_INVALID_OPERATION); }

// An array pointer of the matrix palette, whose entry point the library may lack (-1).
template <typename Call>
std::int32_t palettePointer(Call call, GLint size, GLenum type, GLsizei stride, const void* pointer) {
  if (!call) return -1;
  call(size, type, stride, pointer);
  return 0;
}

// A draw-texture call, whose entry point the library may lack; it draws into the colour
// buffer, so the target's pending rows go in first.
template <typename Call, typename T>
void drawTexture(Call call, T x, T y, T z, T width, T height) {
  if (!call) return recordMissingCall();
  RkOpglColourBufferUsed();
  call(x, y, z, width, height);
}

}  // namespace

void resetEntryPoints() {
  extensions = ExtensionCalls{};
  keptErrors.clear();
}

OpglExtensions RkOpglExtensions() { return extensions.present; }

std::int32_t RkOpglVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  glVertexPointer(size, type, stride, pointer);
  return 0;
}

std::int32_t RkOpglNormalPointer(GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  glNormalPointer(type, stride, pointer);
  return 0;
}

std::int32_t RkOpglColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  glColorPointer(size, type, stride, pointer);
  return 0;
}

std::int32_t RkOpglTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  glTexCoordPointer(size, type, stride, pointer);
  return 0;
}

std::int32_t RkOpglWeightPointerOES(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  return palettePointer(extensions.weightPointer, size, type, stride, pointer);
}

std::int32_t RkOpglMatrixIndexPointerOES(GLint size, GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  return palettePointer(extensions.matrixIndexPointer, size, type, stride, pointer);
}

std::int32_t RkOpglPointSizePointerOES(GLenum type, GLsizei stride, const void* pointer, std::int64_t) {
  if (!extensions.present.pointSizeArray) return -1;
  glPointSizePointerOES(type, stride, pointer);
  return 0;
}

std::int32_t RkOpglBindBuffer(GLenum target, GLuint name) {
  glBindBuffer(target, name);
  return 0;
}

void RkOpglDrawTexfOES(GLfloat x, GLfloat y, GLfloat z, GLfloat width, GLfloat height) {
  drawTexture(extensions.drawTexf, x, y, z, width, height);
}

void RkOpglDrawTexiOES(GLint x, GLint y, GLint z, GLint width, GLint height) {
  drawTexture(extensions.drawTexi, x, y, z, width, height);
}

void RkOpglDrawTexsOES(GLshort x, GLshort y, GLshort z, GLshort width, GLshort height) {
  drawTexture(extensions.drawTexs, x, y, z, width, height);
}

void RkOpglCurrentPaletteMatrixOES(GLuint index) {
  extensions.currentPalette ? extensions.currentPalette(index) : recordMissingCall();
}

void RkOpglLoadPaletteFromModelViewMatrixOES() {
  extensions.loadPalette ? extensions.loadPalette() : recordMissingCall();
}

GLenum RkOpglGetError() {
  if (keptErrors.empty()) return glGetError();
  GLenum error = keptErrors.front();
  keptErrors.erase(keptErrors.begin());
  return error;
}

bool RkOpglCallSucceeded(void (*call)(void*), void* argument) {
  keepLibraryErrors();
  call(argument);
  GLenum error = glGetError();
  keepError(error);
  return error == GL_NO_ERROR;
}

}  // namespace opgl
