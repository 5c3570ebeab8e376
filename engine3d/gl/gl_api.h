// The OpenGL entry points of the GL back end, resolved through
// OSMesaGetProcAddress only, so that none of them binds to another GL or
// GLES library that the host program has loaded.
#pragma once

#include <GL/gl.h>

namespace l3d::gl {

// Holds the GL functions used by the back end as a table of function pointers, null until
// something fills them in. The members come from one macro list, so the declaration and any other
// code that expands the list cannot drift apart. BlendEquation stands outside the list because it
// may be missing: callers have to test that pointer before using it, while the listed ones are
// called without a test and must be filled in before any drawing.
struct GlApi {
// Each row gives the return type, the name without its gl prefix, and the argument list. The
// arguments sit in their own parentheses so that their commas do not split them into several macro
// arguments. The list stays defined after the struct, so a file that includes this header can
// expand it with its own X, for example to visit each member by name. A function added here
// becomes a member with no further edit.
#define L3D_GL_FUNCTIONS(X)                                                                         \
  X(void, ShadeModel, (GLenum))                                                                     \
  X(void, Enable, (GLenum))                                                                         \
  X(void, Disable, (GLenum))                                                                        \
  X(void, CullFace, (GLenum))                                                                       \
  X(void, AlphaFunc, (GLenum, GLclampf))                                                            \
  X(void, DepthFunc, (GLenum))                                                                      \
  X(void, ClearDepth, (GLclampd))                                                                   \
  X(void, EnableClientState, (GLenum))                                                              \
  X(void, DisableClientState, (GLenum))                                                             \
  X(void, MatrixMode, (GLenum))                                                                     \
  X(void, LoadIdentity, (void))                                                                     \
  X(void, VertexPointer, (GLint, GLenum, GLsizei, const void*))                                     \
  X(void, TexCoordPointer, (GLint, GLenum, GLsizei, const void*))                                   \
  X(void, ColorPointer, (GLint, GLenum, GLsizei, const void*))                                      \
  X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                               \
  X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                                \
  X(void, Ortho, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))                      \
  X(void, Frustum, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))                    \
  X(void, Translatef, (GLfloat, GLfloat, GLfloat))                                                  \
  X(void, Scalef, (GLfloat, GLfloat, GLfloat))                                                      \
  X(void, DepthMask, (GLboolean))                                                                   \
  X(void, Clear, (GLbitfield))                                                                      \
  X(void, Finish, (void))                                                                           \
  X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                     \
  X(void, BlendFunc, (GLenum, GLenum))                                                              \
  X(void, BindTexture, (GLenum, GLuint))                                                            \
  X(GLenum, GetError, (void))                                                                       \
  X(void, DeleteTextures, (GLsizei, const GLuint*))                                                 \
  X(void, GenTextures, (GLsizei, GLuint*))                                                          \
  X(void, TexEnvi, (GLenum, GLenum, GLint))                                                         \
  X(void, TexParameteri, (GLenum, GLenum, GLint))                                                   \
  X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
  X(void, PixelStorei, (GLenum, GLint))                                                             \
  X(void, DrawPixels, (GLsizei, GLsizei, GLenum, GLenum, const void*))                              \
  X(void, WindowPos2i, (GLint, GLint))
// Turns X(void, Enable, (GLenum)) into void(*Enable)(GLenum) = nullptr; and is undefined again
// straight after its one use. The null default lets a caller tell an entry that was never filled
// in.
#define L3D_GL_MEMBER(ret, name, args) ret(*name) args = nullptr;
  // Needs no semicolon, as each expanded row ends with its own.
  L3D_GL_FUNCTIONS(L3D_GL_MEMBER)
#undef L3D_GL_MEMBER
  void (*BlendEquation)(GLenum) = nullptr;  // optional
};

}  // namespace l3d::gl
