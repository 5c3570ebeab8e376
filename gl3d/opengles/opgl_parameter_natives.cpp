// The natives that pass plain values or Java arrays to OpenGL ES: state, matrices,
// lighting, fog, texture environment and parameters, clip planes, queries and names.
// Value lists go through a copy longer than any list OpenGL ES reads or writes for a
// name, so a name that means more values than the array holds stays inside the copy
// instead of reaching past the array into the Java heap.
#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "gl3d/opengles/opgl_binding.h"
#include "gl3d/opengles/opgl_porting.h"
#include "vm/memory/pinning.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using namespace quor;
using namespace opgl;

namespace {

// Indexes count from 1: in each native below, index 1 is the first OpenGL ES argument.
std::int32_t intArg(std::uint32_t index) { return nativeIntParameter(index); }
// GLboolean is one byte, so the low eight bits of the int decide: 1 stays true, while 256 would
// arrive as 0, GL_FALSE.
GLboolean boolArg(std::uint32_t index) { return static_cast<GLboolean>(nativeIntParameter(index)); }
// The cast drops the sign extension of a Java byte: -1 arrives as 255, which glColor4ub takes as
// full intensity.
GLubyte byteArg(std::uint32_t index) { return static_cast<GLubyte>(nativeIntParameter(index)); }
// Keeps the low 16 bits: an int of 70000 would arrive as 4464.
GLshort shortArg(std::uint32_t index) { return static_cast<GLshort>(nativeIntParameter(index)); }
GLfloat floatArg(std::uint32_t index) {
  // A float parameter arrives as its raw 32 bits, so it is reinterpreted and not converted:
  // 0x3F800000 becomes 1.0f, where a numeric cast would give 1065353216.0f. The memcpy does this
  // without breaking the aliasing rules.
  std::uint32_t bits = nativeParameter(index);
  GLfloat value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// More than the longest value list of a name (a matrix).
constexpr std::int32_t kScratchValues = 64;

// Asks the library on each call, so a context must be current; the natives reach it after their
// targetBound check.
GLint compressedFormatCount() {
  GLint count = 0;
  // A failed query leaves count at its initial 0. Together with the clamp below, the result can be
  // used as an array minimum and as an addition to a scratch size.
  glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
  return std::max(count, 0);
}

// The number of values the three general queries write for a name.
std::int32_t opglGetValueCount(GLenum name) {
  // The count is the shortest array that GetIntegerv, GetFloatv and GetBooleanv accept:
  // GL_VIEWPORT with an array of 3 ends in "short length". A name not listed counts as 1; if the
  // library writes more for it, the scratch copy takes the surplus. A new name with several values
  // belongs here, or too short an array passes and gets part of the answer.
  switch (name) {
    case GL_CURRENT_COLOR:
    case GL_CURRENT_TEXTURE_COORDS:
    case GL_LIGHT_MODEL_AMBIENT:
    case GL_FOG_COLOR:
    case GL_VIEWPORT:
    case GL_SCISSOR_BOX:
    case GL_COLOR_CLEAR_VALUE:
    case GL_COLOR_WRITEMASK:
      return 4;
    case GL_CURRENT_NORMAL:
    case GL_POINT_DISTANCE_ATTENUATION:
      return 3;
    case GL_SMOOTH_POINT_SIZE_RANGE:
    case GL_SMOOTH_LINE_WIDTH_RANGE:
    case GL_DEPTH_RANGE:
    case GL_MAX_VIEWPORT_DIMS:
    case GL_ALIASED_POINT_SIZE_RANGE:
    case GL_ALIASED_LINE_WIDTH_RANGE:
      return 2;
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX:
    case GL_TEXTURE_MATRIX:
    case GL_MODELVIEW_MATRIX_FLOAT_AS_INT_BITS_OES:
    case GL_PROJECTION_MATRIX_FLOAT_AS_INT_BITS_OES:
    case GL_TEXTURE_MATRIX_FLOAT_AS_INT_BITS_OES:
      return 16;
    // The one count that depends on the library. It may be 0, and then even an empty array passes
    // the length check.
    case GL_COMPRESSED_TEXTURE_FORMATS:
      return compressedFormatCount();
    default:
      return 1;
  }
}

// Four values for the names given, one for any other.
std::int32_t fourFor(std::int32_t name, std::initializer_list<GLenum> fours) {
  // Names come in as signed Java ints; the cast lets them be compared with the unsigned GLenum
  // constants.
  return std::find(fours.begin(), fours.end(), static_cast<GLenum>(name)) != fours.end() ? 4 : 1;
}
std::int32_t lightValues(std::int32_t name) {
  // GL_SPOT_DIRECTION is a plain three-part vector, while GL_POSITION is homogeneous and has four.
  // An array of 3 therefore passes for the first and is refused for the second.
  return name == GL_SPOT_DIRECTION ? 3 : fourFor(name, {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION});
}
std::int32_t envValues(std::int32_t name) { return fourFor(name, {GL_TEXTURE_ENV_COLOR}); }
// The crop rectangle is four values: left, bottom, width and height.
std::int32_t cropValues(std::int32_t name) { return fourFor(name, {GL_TEXTURE_CROP_RECT_OES}); }

// The array of parameter index, or null with the exception pending: null array, or one
// shorter than minimum ("short length", or no message where shortMessage is null).
JavaObject* arrayArgument(std::uint32_t index, std::int32_t minimum, std::int32_t (*length)(const void*),
                          const char* shortMessage = "short length") {
  JavaObject* array = nativeObjectParameter(index);
  // Null is ruled out before length reads from the array object.
  if (!array) {
    nativeThrow(kNullPointer);
    return nullptr;
  }
  // Minimum is a lower bound, not an exact size: a longer array is accepted, and its extra
  // elements matter only to callers that use the whole length, as withNames does.
  if (length(array) < minimum) {
    shortMessage ? nativeThrowWithMessage(kIllegalArgument, shortMessage) : nativeThrow(kIllegalArgument);
    return nullptr;
  }
  return array;
}

// Runs call on a copy of the int or float array of parameter index; a query's values
// come back into the array, as many as it holds. Nothing calls into the VM meanwhile,
// so the array stays where it is.
template <class T, class Call>
void withValues(std::uint32_t index, std::int32_t minimum, bool query, Call call) {
  // T picks the accessors: GLfloat means a Java float array, and anything else is treated as an
  // int array. Both arms of the ternaries below are compiled for either T, hence the casts to
  // void* that give them one type.
  constexpr bool kFloats = std::is_same_v<T, GLfloat>;
  JavaObject* array = arrayArgument(index, minimum, kFloats ? getFloatArrayLength : getIntArrayLength);
  if (!array) return;
  std::int32_t length = kFloats ? getFloatArrayLength(array) : getIntArrayLength(array);
  void* data = kFloats ? static_cast<void*>(getFloatArrayData(array)) : static_cast<void*>(getIntArrayData(array));
  // The copy has room for 64 values, or for the whole array if that is longer. A query adds the
  // compressed format count, the one list whose length the library decides: an int[4] with 10
  // formats gets 64 + 10 = 74 slots. The vector starts zeroed, so whatever the library reads past
  // the array's end is 0.
  std::vector<T> copy(std::max(length, kScratchValues) + (query ? compressedFormatCount() : 0));
  // Queries copy the array in as well, because the whole length is copied back afterwards. Slots
  // the library leaves alone, or all of them when it refuses the name, thus return unchanged:
  // GL_VIEWPORT into an int[6] changes the first four elements and keeps the last two.
  std::memcpy(copy.data(), data, std::size_t(length) * sizeof(T));
  call(copy.data());
  // The array's own length limits the copy back; values beyond it are dropped with the scratch.
  if (query) std::memcpy(data, copy.data(), std::size_t(length) * sizeof(T));
}

// For calls that read their values: nothing is copied back, so the Java array keeps its contents
// whatever the call does to the copy.
template <class Call>
void withFloats(std::uint32_t index, std::int32_t minimum, Call call) {
  withValues<GLfloat>(index, minimum, false, call);
}
template <class Call>
void queryFloats(std::uint32_t index, std::int32_t minimum, Call call) {
  withValues<GLfloat>(index, minimum, true, call);
}
template <class Call>
void withInts(std::uint32_t index, std::int32_t minimum, Call call) {
  withValues<GLint>(index, minimum, false, call);
}
template <class Call>
void queryInts(std::uint32_t index, std::int32_t minimum, Call call) {
  withValues<GLint>(index, minimum, true, call);
}

// Gen and Delete: OpenGL ES reads or writes exactly the array's length of names, in the
// pinned array itself.
void withNames(const char* shortMessage, void (*call)(GLsizei, GLuint*)) {
  // The minimum of 1 refuses an empty array before any OpenGL ES call is made.
  JavaObject* array = arrayArgument(1, 1, getIntArrayLength, shortMessage);
  if (!array) return;
  // The lock comes before the data address is taken, since OpenGL ES works on the array's own
  // memory here and not on a copy as in withValues.
  if (objectLock(array) != 0) nativeFatalError("failed to lock an object.");
  call(getIntArrayLength(array), reinterpret_cast<GLuint*>(getIntArrayData(array)));
  // Pairs with the lock above: a return added between the two would leave the array locked.
  if (objectUnlock(array) != 0) nativeFatalError("failed to unlock an object.");
}

}  // namespace

extern "C" {

// Pastes the name into the exported symbol: OPGL_NATIVE(Clear) defines
// Java_com_quor_opgl_OpglGraphics_nativeGlClear. The enclosing extern "C" keeps that symbol
// unmangled. The functions take no C parameters; arguments are fetched by index.
#define OPGL_NATIVE(name) void Java_com_quor_opgl_OpglGraphics_nativeGl##name()
// Returns from the native that uses it, so it must come before any OpenGL ES call there. It works
// in void functions only.
#define OPGL_BOUND() \
  if (!targetBound()) return

// The natives with value arguments only: the call of the same name, arguments in order.
// clang-format off
OPGL_NATIVE(ActiveTexture) { OPGL_BOUND(); glActiveTexture(intArg(1)); }
OPGL_NATIVE(AlphaFunc) { OPGL_BOUND(); glAlphaFunc(intArg(1), floatArg(2)); }
OPGL_NATIVE(BindTexture) { OPGL_BOUND(); glBindTexture(intArg(1), intArg(2)); }
OPGL_NATIVE(BlendFunc) { OPGL_BOUND(); glBlendFunc(intArg(1), intArg(2)); }
// RkOpglClearing gets the same mask as glClear and must hear of it before the clear runs.
OPGL_NATIVE(Clear) { OPGL_BOUND(); RkOpglClearing(intArg(1)); glClear(intArg(1)); }
OPGL_NATIVE(ClearColor) { OPGL_BOUND(); glClearColor(floatArg(1), floatArg(2), floatArg(3), floatArg(4)); }
OPGL_NATIVE(ClearDepthf) { OPGL_BOUND(); glClearDepthf(floatArg(1)); }
OPGL_NATIVE(ClearStencil) { OPGL_BOUND(); glClearStencil(intArg(1)); }
OPGL_NATIVE(Color4f) { OPGL_BOUND(); glColor4f(floatArg(1), floatArg(2), floatArg(3), floatArg(4)); }
OPGL_NATIVE(Color4ub) { OPGL_BOUND(); glColor4ub(byteArg(1), byteArg(2), byteArg(3), byteArg(4)); }
OPGL_NATIVE(ColorMask) { OPGL_BOUND(); glColorMask(boolArg(1), boolArg(2), boolArg(3), boolArg(4)); }
// The copy reads the colour buffer, so the target's pending rows have to be in it first; in the
// other order the texture would miss them.
OPGL_NATIVE(CopyTexImage2D) { OPGL_BOUND(); RkOpglColourBufferUsed(); glCopyTexImage2D(intArg(1), intArg(2), intArg(3), intArg(4), intArg(5), intArg(6), intArg(7), intArg(8)); }
OPGL_NATIVE(CopyTexSubImage2D) { OPGL_BOUND(); RkOpglColourBufferUsed(); glCopyTexSubImage2D(intArg(1), intArg(2), intArg(3), intArg(4), intArg(5), intArg(6), intArg(7), intArg(8)); }
OPGL_NATIVE(CullFace) { OPGL_BOUND(); glCullFace(intArg(1)); }
// Goes through the forwarder because the library may lack this entry point; GL_INVALID_OPERATION
// is then kept for GetError.
OPGL_NATIVE(CurrentPaletteMatrixOES) { OPGL_BOUND(); RkOpglCurrentPaletteMatrixOES(intArg(1)); }
OPGL_NATIVE(DepthFunc) { OPGL_BOUND(); glDepthFunc(intArg(1)); }
OPGL_NATIVE(DepthMask) { OPGL_BOUND(); glDepthMask(boolArg(1)); }
OPGL_NATIVE(DepthRangef) { OPGL_BOUND(); glDepthRangef(floatArg(1), floatArg(2)); }
OPGL_NATIVE(Disable) { OPGL_BOUND(); glDisable(intArg(1)); }
// No RkOpglColourBufferUsed here, as the forwarder calls it itself once it knows the entry point
// exists.
OPGL_NATIVE(DrawTexfOES) { OPGL_BOUND(); RkOpglDrawTexfOES(floatArg(1), floatArg(2), floatArg(3), floatArg(4), floatArg(5)); }
OPGL_NATIVE(DrawTexiOES) { OPGL_BOUND(); RkOpglDrawTexiOES(intArg(1), intArg(2), intArg(3), intArg(4), intArg(5)); }
OPGL_NATIVE(DrawTexsOES) { OPGL_BOUND(); RkOpglDrawTexsOES(shortArg(1), shortArg(2), shortArg(3), shortArg(4), shortArg(5)); }
OPGL_NATIVE(Enable) { OPGL_BOUND(); glEnable(intArg(1)); }
OPGL_NATIVE(Flush) { OPGL_BOUND(); glFlush(); }
OPGL_NATIVE(Fogf) { OPGL_BOUND(); glFogf(intArg(1), floatArg(2)); }
OPGL_NATIVE(FrontFace) { OPGL_BOUND(); glFrontFace(intArg(1)); }
OPGL_NATIVE(Frustumf) { OPGL_BOUND(); glFrustumf(floatArg(1), floatArg(2), floatArg(3), floatArg(4), floatArg(5), floatArg(6)); }
OPGL_NATIVE(Hint) { OPGL_BOUND(); glHint(intArg(1), intArg(2)); }
OPGL_NATIVE(LightModelf) { OPGL_BOUND(); glLightModelf(intArg(1), floatArg(2)); }
OPGL_NATIVE(Lightf) { OPGL_BOUND(); glLightf(intArg(1), intArg(2), floatArg(3)); }
OPGL_NATIVE(LineWidth) { OPGL_BOUND(); glLineWidth(floatArg(1)); }
OPGL_NATIVE(LoadIdentity) { OPGL_BOUND(); glLoadIdentity(); }
OPGL_NATIVE(LoadPaletteFromModelViewMatrixOES) { OPGL_BOUND(); RkOpglLoadPaletteFromModelViewMatrixOES(); }
OPGL_NATIVE(LogicOp) { OPGL_BOUND(); glLogicOp(intArg(1)); }
OPGL_NATIVE(Materialf) { OPGL_BOUND(); glMaterialf(intArg(1), intArg(2), floatArg(3)); }
OPGL_NATIVE(MatrixMode) { OPGL_BOUND(); glMatrixMode(intArg(1)); }
OPGL_NATIVE(MultiTexCoord4f) { OPGL_BOUND(); glMultiTexCoord4f(intArg(1), floatArg(2), floatArg(3), floatArg(4), floatArg(5)); }
OPGL_NATIVE(Normal3f) { OPGL_BOUND(); glNormal3f(floatArg(1), floatArg(2), floatArg(3)); }
OPGL_NATIVE(Orthof) { OPGL_BOUND(); glOrthof(floatArg(1), floatArg(2), floatArg(3), floatArg(4), floatArg(5), floatArg(6)); }
// The alignments set here are read back when opgl_image_natives.cpp sizes an image: a GL_RGB byte
// row 5 pixels wide takes 15 bytes at alignment 1 and 16 at alignment 4.
OPGL_NATIVE(PixelStorei) { OPGL_BOUND(); glPixelStorei(intArg(1), intArg(2)); }
OPGL_NATIVE(PointParameterf) { OPGL_BOUND(); glPointParameterf(intArg(1), floatArg(2)); }
OPGL_NATIVE(PointSize) { OPGL_BOUND(); glPointSize(floatArg(1)); }
OPGL_NATIVE(PolygonOffset) { OPGL_BOUND(); glPolygonOffset(floatArg(1), floatArg(2)); }
OPGL_NATIVE(PopMatrix) { OPGL_BOUND(); glPopMatrix(); }
OPGL_NATIVE(PushMatrix) { OPGL_BOUND(); glPushMatrix(); }
OPGL_NATIVE(Rotatef) { OPGL_BOUND(); glRotatef(floatArg(1), floatArg(2), floatArg(3), floatArg(4)); }
OPGL_NATIVE(SampleCoverage) { OPGL_BOUND(); glSampleCoverage(floatArg(1), boolArg(2)); }
OPGL_NATIVE(Scalef) { OPGL_BOUND(); glScalef(floatArg(1), floatArg(2), floatArg(3)); }
OPGL_NATIVE(Scissor) { OPGL_BOUND(); glScissor(intArg(1), intArg(2), intArg(3), intArg(4)); }
OPGL_NATIVE(ShadeModel) { OPGL_BOUND(); glShadeModel(intArg(1)); }
OPGL_NATIVE(StencilFunc) { OPGL_BOUND(); glStencilFunc(intArg(1), intArg(2), intArg(3)); }
OPGL_NATIVE(StencilMask) { OPGL_BOUND(); glStencilMask(intArg(1)); }
OPGL_NATIVE(StencilOp) { OPGL_BOUND(); glStencilOp(intArg(1), intArg(2), intArg(3)); }
OPGL_NATIVE(TexEnvf) { OPGL_BOUND(); glTexEnvf(intArg(1), intArg(2), floatArg(3)); }
OPGL_NATIVE(TexEnvi) { OPGL_BOUND(); glTexEnvi(intArg(1), intArg(2), intArg(3)); }
OPGL_NATIVE(TexParameterf) { OPGL_BOUND(); glTexParameterf(intArg(1), intArg(2), floatArg(3)); }
OPGL_NATIVE(TexParameteri) { OPGL_BOUND(); glTexParameteri(intArg(1), intArg(2), intArg(3)); }
OPGL_NATIVE(Translatef) { OPGL_BOUND(); glTranslatef(floatArg(1), floatArg(2), floatArg(3)); }
OPGL_NATIVE(Viewport) { OPGL_BOUND(); glViewport(intArg(1), intArg(2), intArg(3), intArg(4)); }
// clang-format on

OPGL_NATIVE(GetError) {
  OPGL_BOUND();
  // Calling glGetError directly would miss the errors the binding keeps, which are handed out
  // first, one per call.
  pushIntResult(static_cast<std::int32_t>(RkOpglGetError()));
}
OPGL_NATIVE(GetString) {
  OPGL_BOUND();
  const char* text = reinterpret_cast<const char*>(glGetString(intArg(1)));
  // glGetString gives null for a name it refuses. The test keeps strlen away from it, and Java
  // receives null.
  pushObjectResult(text ? nativeNewStringFromUtf8(text, static_cast<std::int32_t>(std::strlen(text))) : nullptr);
}
OPGL_NATIVE(IsBuffer) {
  OPGL_BOUND();
  // A name fresh from GenBuffers gives 0 until it is first bound, since only binding creates the
  // buffer object.
  pushIntResult(glIsBuffer(intArg(1)));
}
OPGL_NATIVE(IsEnabled) {
  OPGL_BOUND();
  pushIntResult(glIsEnabled(intArg(1)));
}
OPGL_NATIVE(IsTexture) {
  OPGL_BOUND();
  pushIntResult(glIsTexture(intArg(1)));
}

OPGL_NATIVE(DeleteTextures) {
  OPGL_BOUND();
  // The lambda adapts the signature: glDeleteTextures takes const names, while withNames wants a
  // pointer to a function taking GLuint*. It must stay without captures to convert to one.
  withNames(nullptr, [](GLsizei n, GLuint* names) { glDeleteTextures(n, names); });
}
OPGL_NATIVE(GenTextures) {
  OPGL_BOUND();
  withNames("short length", [](GLsizei n, GLuint* names) { glGenTextures(n, names); });
}
OPGL_NATIVE(DeleteBuffers) {
  OPGL_BOUND();
  // Plain glDeleteBuffers would not do: deleteBufferObjects also drops the kept copies of the
  // stores and reads the bound flags anew.
  withNames(nullptr, [](GLsizei n, GLuint* names) { deleteBufferObjects(n, names); });
}
OPGL_NATIVE(GenBuffers) {
  OPGL_BOUND();
  withNames("short length", [](GLsizei n, GLuint* names) { glGenBuffers(n, names); });
}

OPGL_NATIVE(Fogfv) {
  OPGL_BOUND();
  GLenum name = intArg(1);
  // GL_FOG_COLOR needs four floats, so a float[3] is refused; the other fog names take one.
  withFloats(2, fourFor(name, {GL_FOG_COLOR}), [&](GLfloat* v) { glFogfv(name, v); });
}
OPGL_NATIVE(LightModelfv) {
  OPGL_BOUND();
  GLenum name = intArg(1);
  withFloats(2, fourFor(name, {GL_LIGHT_MODEL_AMBIENT}), [&](GLfloat* v) { glLightModelfv(name, v); });
}
OPGL_NATIVE(Lightfv) {
  OPGL_BOUND();
  GLenum light = intArg(1), name = intArg(2);
  withFloats(3, lightValues(name), [&](GLfloat* v) { glLightfv(light, name, v); });
}
OPGL_NATIVE(GetLightfv) {
  OPGL_BOUND();
  GLenum light = intArg(1), name = intArg(2);
  queryFloats(3, lightValues(name), [&](GLfloat* v) { glGetLightfv(light, name, v); });
}
OPGL_NATIVE(Materialfv) {
  OPGL_BOUND();
  GLenum face = intArg(1), name = intArg(2);
  // GL_AMBIENT_AND_DIFFUSE sets both colours from a single list of four.
  std::int32_t minimum = fourFor(name, {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION, GL_AMBIENT_AND_DIFFUSE});
  withFloats(3, minimum, [&](GLfloat* v) { glMaterialfv(face, name, v); });
}
OPGL_NATIVE(GetMaterialfv) {
  OPGL_BOUND();
  GLenum face = intArg(1), name = intArg(2);
  // GL_AMBIENT_AND_DIFFUSE is left out because it can be set but not queried: the library refuses
  // it and the array keeps its values.
  std::int32_t minimum = fourFor(name, {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION});
  queryFloats(3, minimum, [&](GLfloat* v) { glGetMaterialfv(face, name, v); });
}
OPGL_NATIVE(LoadMatrixf) {
  OPGL_BOUND();
  // Sixteen floats in column-major order; further elements are ignored.
  withFloats(1, 16, [](GLfloat* m) { glLoadMatrixf(m); });
}
OPGL_NATIVE(MultMatrixf) {
  OPGL_BOUND();
  withFloats(1, 16, [](GLfloat* m) { glMultMatrixf(m); });
}
OPGL_NATIVE(TexEnvfv) {
  OPGL_BOUND();
  GLenum target = intArg(1), name = intArg(2);
  withFloats(3, envValues(name), [&](GLfloat* v) { glTexEnvfv(target, name, v); });
}
OPGL_NATIVE(GetTexEnvfv) {
  OPGL_BOUND();
  GLenum target = intArg(1), name = intArg(2);
  queryFloats(3, envValues(name), [&](GLfloat* v) { glGetTexEnvfv(target, name, v); });
}
OPGL_NATIVE(TexEnviv) {
  OPGL_BOUND();
  GLenum target = intArg(1), name = intArg(2);
  withInts(3, envValues(name), [&](GLint* v) { glTexEnviv(target, name, v); });
}
OPGL_NATIVE(GetTexEnviv) {
  OPGL_BOUND();
  GLenum target = intArg(1), name = intArg(2);
  queryInts(3, envValues(name), [&](GLint* v) { glGetTexEnviv(target, name, v); });
}
OPGL_NATIVE(TexParameterfv) {
  OPGL_BOUND();
  GLenum target = intArg(1), name = intArg(2);
  withFloats(3, cropValues(name), [&](GLfloat* v) { glTexParameterfv(target, name, v); });
}
OPGL_NATIVE(GetTexParameterfv) {
  OPGL_BOUND();
  GLenum target = intArg(1), name = intArg(2);
  queryFloats(3, cropValues(name), [&](GLfloat* v) { glGetTexParameterfv(target, name, v); });
}
OPGL_NATIVE(TexParameteriv) {
  OPGL_BOUND();
  GLenum target = intArg(1), name = intArg(2);
  withInts(3, cropValues(name), [&](GLint* v) { glTexParameteriv(target, name, v); });
}
OPGL_NATIVE(GetTexParameteriv) {
  OPGL_BOUND();
  GLenum target = intArg(1), name = intArg(2);
  queryInts(3, cropValues(name), [&](GLint* v) { glGetTexParameteriv(target, name, v); });
}
OPGL_NATIVE(PointParameterfv) {
  OPGL_BOUND();
  GLenum name = intArg(1);
  // The attenuation is three coefficients: constant, linear and quadratic.
  withFloats(2, name == GL_POINT_DISTANCE_ATTENUATION ? 3 : 1, [&](GLfloat* v) { glPointParameterfv(name, v); });
}
OPGL_NATIVE(ClipPlanef) {
  OPGL_BOUND();
  GLenum plane = intArg(1);
  // Four coefficients of the plane equation, whatever the plane.
  withFloats(2, 4, [&](GLfloat* v) { glClipPlanef(plane, v); });
}
OPGL_NATIVE(GetClipPlanef) {
  OPGL_BOUND();
  GLenum plane = intArg(1);
  queryFloats(2, 4, [&](GLfloat* v) { glGetClipPlanef(plane, v); });
}
OPGL_NATIVE(GetBufferParameteriv) {
  OPGL_BOUND();
  GLenum target = intArg(1), name = intArg(2);
  queryInts(3, 1, [&](GLint* v) { glGetBufferParameteriv(target, name, v); });
}
OPGL_NATIVE(GetIntegerv) {
  OPGL_BOUND();
  GLenum name = intArg(1);
  // With 10 compressed formats, GL_COMPRESSED_TEXTURE_FORMATS refuses an int[9] and fills an
  // int[10].
  queryInts(2, opglGetValueCount(name), [&](GLint* v) { glGetIntegerv(name, v); });
}
OPGL_NATIVE(GetFloatv) {
  OPGL_BOUND();
  GLenum name = intArg(1);
  queryFloats(2, opglGetValueCount(name), [&](GLfloat* v) { glGetFloatv(name, v); });
}
OPGL_NATIVE(GetBooleanv) {
  OPGL_BOUND();
  GLenum name = intArg(1);
  // withValues handles float and int arrays only, so the boolean query makes its own copy.
  JavaObject* array = arrayArgument(2, opglGetValueCount(name), getBooleanArrayLength);
  if (!array) return;
  // A length of 0 gets this far only for GL_COMPRESSED_TEXTURE_FORMATS when the library reports no
  // formats; every other name asks for at least one element.
  std::int32_t length = getBooleanArrayLength(array);
  // The heap gives no scratch of 0 bytes.
  if (length == 0) return nativeThrowOutOfMemory();
  std::vector<GLboolean> copy(std::max(length, kScratchValues) + compressedFormatCount());
  glGetBooleanv(name, copy.data());
  // The copy was not filled from the array, so elements the library did not write become false:
  // GL_COLOR_WRITEMASK into a boolean[6] clears the last two.
  for (std::int32_t i = 0; i < length; ++i) setBooleanArrayElement(array, i, copy[i]);
}

}  // extern "C"
