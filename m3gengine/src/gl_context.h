// The OpenGL entry points the renderer uses, resolved through OSMesaGetProcAddress only
// (so that none binds to another GL library the host program has loaded), and the one
// OSMesa context every Graphics3D draws with.
//
// M3G's pipeline is OpenGL ES 1.x's fixed-function one, so lights, materials, fog, the
// two texture units, alpha test, blending and polygon offset are all GL state, drawn by
// Mesa in software. OSMesa rather than GLES through EGL: it renders into memory the caller
// owns with no surface to manage, the GL build of the 3D engine library uses it already,
// and it keeps M3G away from the EGL context of the OpenGL ES binding. The context is
// opened at the first frame. Mesa draws into a colour buffer of its own and copies it whole
// onto the target's words at the end without reading them, so the words are loaded into it
// (glDrawPixels) whenever the target changed or the CPU wrote to it (a new bind, a
// Background image, which is stretched from its crop on the CPU).
#pragma once

#include <GL/gl.h>

#include <cstdint>

namespace m3g {

struct GlApi {
#define M3G_GL_FUNCTIONS(X)                                                                         \
  X(void, Enable, (GLenum))                                                                         \
  X(void, Disable, (GLenum))                                                                        \
  X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                               \
  X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                                \
  X(void, DepthRange, (GLclampd, GLclampd))                                                         \
  X(void, ClearColor, (GLclampf, GLclampf, GLclampf, GLclampf))                                     \
  X(void, ClearDepth, (GLclampd))                                                                   \
  X(void, Clear, (GLbitfield))                                                                      \
  X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                                  \
  X(void, DepthMask, (GLboolean))                                                                   \
  X(void, DepthFunc, (GLenum))                                                                      \
  X(void, MatrixMode, (GLenum))                                                                     \
  X(void, LoadMatrixf, (const GLfloat*))                                                            \
  X(void, LoadIdentity, (void))                                                                     \
  X(void, FrontFace, (GLenum))                                                                      \
  X(void, CullFace, (GLenum))                                                                       \
  X(void, ShadeModel, (GLenum))                                                                     \
  X(void, Color4ub, (GLubyte, GLubyte, GLubyte, GLubyte))                                           \
  X(void, Lightfv, (GLenum, GLenum, const GLfloat*))                                                \
  X(void, Lightf, (GLenum, GLenum, GLfloat))                                                        \
  X(void, LightModelfv, (GLenum, const GLfloat*))                                                   \
  X(void, LightModeli, (GLenum, GLint))                                                             \
  X(void, Materialfv, (GLenum, GLenum, const GLfloat*))                                             \
  X(void, Materialf, (GLenum, GLenum, GLfloat))                                                     \
  X(void, ColorMaterial, (GLenum, GLenum))                                                          \
  X(void, EnableClientState, (GLenum))                                                              \
  X(void, DisableClientState, (GLenum))                                                             \
  X(void, VertexPointer, (GLint, GLenum, GLsizei, const void*))                                     \
  X(void, NormalPointer, (GLenum, GLsizei, const void*))                                            \
  X(void, ColorPointer, (GLint, GLenum, GLsizei, const void*))                                      \
  X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                                     \
  X(void, AlphaFunc, (GLenum, GLclampf))                                                            \
  X(void, BlendFunc, (GLenum, GLenum))                                                              \
  X(void, PolygonOffset, (GLfloat, GLfloat))                                                        \
  X(void, GenTextures, (GLsizei, GLuint*))                                                          \
  X(void, DeleteTextures, (GLsizei, const GLuint*))                                                 \
  X(void, BindTexture, (GLenum, GLuint))                                                            \
  X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
  X(void, TexParameteri, (GLenum, GLenum, GLint))                                                   \
  X(void, TexEnvi, (GLenum, GLenum, GLint))                                                         \
  X(void, TexEnvfv, (GLenum, GLenum, const GLfloat*))                                               \
  X(void, PixelStorei, (GLenum, GLint))                                                             \
  X(void, ActiveTexture, (GLenum))                                                                  \
  X(void, ClientActiveTexture, (GLenum))                                                            \
  X(void, TexCoordPointer, (GLint, GLenum, GLsizei, const void*))                                   \
  X(void, Fogi, (GLenum, GLint))                                                                    \
  X(void, Fogf, (GLenum, GLfloat))                                                                  \
  X(void, Fogfv, (GLenum, const GLfloat*))                                                          \
  X(void, Color4f, (GLfloat, GLfloat, GLfloat, GLfloat))                                            \
  X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                     \
  X(void, WindowPos2i, (GLint, GLint))                                                              \
  X(void, PixelZoom, (GLfloat, GLfloat))                                                            \
  X(void, DrawPixels, (GLsizei, GLsizei, GLenum, GLenum, const void*))                              \
  X(void, Finish, (void))
#define M3G_GL_MEMBER(ret, name, args) ret(*name) args = nullptr;
  M3G_GL_FUNCTIONS(M3G_GL_MEMBER)
#undef M3G_GL_MEMBER
};

// Makes the context current on a buffer of 0xAARRGGBB words, rows top first, and
// answers the entry points; null when Mesa cannot give a context. Mesa draws into a
// colour buffer of its own, which it copies whole onto the words when it finishes, and
// never reads the words: sameBuffer tells whether its buffer still holds this target's
// picture, as the last finish left it.
const GlApi* glCurrentOn(std::uint32_t* argb, std::int32_t width, std::int32_t height, bool* sameBuffer);

}  // namespace m3g
