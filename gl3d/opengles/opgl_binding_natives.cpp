// The OpenGL ES binding's start and stop natives, its shared checks, and the natives
// that pass plain values or Java arrays straight to OpenGL ES.
#include <GLES/gl.h>

#include <cstring>

#include "gl3d/opengles/opgl_binding.h"
#include "gl3d/opengles/opgl_porting.h"
#include "graphics/porting/rk_graphics.h"
#include "vm/native/native_interface.h"
#include "vm/memory/pinning.h"
#include "vm/native/native_invoke.h"
#include "vm/native/vm_device_services.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_data_sections.h"
#include "vmhost/vm_modules.h"

using namespace quor;

namespace opgl {
namespace {

constexpr const char* kGraphics = "javax/microedition/lcdui/Graphics";
constexpr const char* kBuffer = "com/quor/opgl/Buffer";
constexpr const char* kOpglGraphics = "com/quor/opgl/OpglGraphics";
constexpr const char* kBufferSignature = "Lcom/quor/opgl/Buffer;";
constexpr const char* kArrayFieldNames[kKinds] = {"vertexBuffer_",  "normalBuffer_",      "colorBuffer_",
                                                  "texCoordBuffer_", "weightBuffer_", "matrixIndexBuffer_",
                                                  "pointSizeBuffer_"};
constexpr const char* kIllegalState = "java/lang/IllegalStateException";
constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";

VM_DATA BindingState state;

void stopped() { RkOpglFinalize(4); }
const omVmCallbackOps kVmCallbacks{nullptr, nullptr, nullptr, stopped};

float floatParameter(std::uint32_t index) {
  std::uint32_t bits = nativeParameter(index);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The Java float array of parameter index, pinned for fn, at least minimum long.
template <class Fn>
void withFloatArray(std::uint32_t index, std::int32_t minimum, Fn fn) {
  JavaObject* array = nativeObjectParameter(index);
  if (!array) return nativeThrow("java/lang/NullPointerException");
  if (getFloatArrayLength(array) < minimum) return nativeThrowWithMessage(kIllegalArgument, "short length");
  if (objectLock(array) != 0) nativeFatalError("failed to lock an object.");
  fn(reinterpret_cast<const GLfloat*>(getFloatArrayData(array)));
  if (objectUnlock(array) != 0) nativeFatalError("failed to unlock an object.");
}

}  // namespace

BindingState& binding() { return state; }

bool targetBound() {
  if (getObjectField(state.target, getNativeReceiver())) return true;
  nativeThrowWithMessage(kIllegalState, "target is not bound");
  return false;
}

bool readDirectBuffer(JavaObject* buffer, DirectBuffer* out) {
  ClassRecord* c = buffer->clazz.get();
  std::int32_t size = c == state.byteBuffer ? 1 : c == state.shortBuffer ? 2
                      : c == state.intBuffer || c == state.floatBuffer ? 4 : 0;
  std::int32_t address = getIntField(state.bufferAddress, buffer);
  std::int64_t first = getIntField(state.bufferBoundsOffset, buffer);
  std::int64_t count = getIntField(state.bufferBoundsLength, buffer);
  std::int64_t capacity = getIntField(state.bufferCapacity, buffer);
  bool sound = size != 0 && address != 0 && getIntField(state.bufferElementSize, buffer) == size && first >= 0 &&
               count >= 0 && first + count <= capacity;
  if (!sound) {
    nativeThrow(kIllegalArgument);
    return false;
  }
  *out = DirectBuffer{c, fromJavaInt<std::uint8_t>(address) + first * size, static_cast<std::int32_t>(count), size};
  return true;
}

}  // namespace opgl

using namespace opgl;

extern "C" {

void Java_com_quor_opgl_OpglGraphics_nativeGetOpglSupport() { pushIntResult(omApp_isOpglEnabled() == 1 ? 1 : 0); }

void Java_com_quor_opgl_OpglGraphics_nativeInitialize() {
  state.graphicsId = getFieldIndexByClassName("_nId", "I", kGraphics);
  state.graphicsGameScreen = getFieldIndexByClassName("_nIsGameScreen", "Z", kGraphics);
  state.bufferAddress = getFieldIndexByClassName("_nativeBuffer", "I", kBuffer);
  state.bufferBoundsOffset = getFieldIndexByClassName("_boundsOffset", "I", kBuffer);
  state.bufferBoundsLength = getFieldIndexByClassName("_boundsLength", "I", kBuffer);
  state.bufferCapacity = getFieldIndexByClassName("capacity", "I", kBuffer);
  state.bufferElementSize = getFieldIndexByClassName("elementSize", "I", kBuffer);
  state.target = getFieldIndexByClassName("target_", "Ljavax/microedition/lcdui/Graphics;", kOpglGraphics);
  for (std::int32_t k = 0; k < kKinds; ++k)
    state.arrayFields[k] = getFieldIndexByClassName(kArrayFieldNames[k], kBufferSignature, kOpglGraphics);
  state.byteBuffer = nativeFindClass("com/quor/opgl/ByteBuffer");
  state.shortBuffer = nativeFindClass("com/quor/opgl/ShortBuffer");
  state.intBuffer = nativeFindClass("com/quor/opgl/IntBuffer");
  state.floatBuffer = nativeFindClass("com/quor/opgl/FloatBuffer");
  if (!state.byteBuffer || !state.shortBuffer || !state.intBuffer || !state.floatBuffer) return;
  if (!state.initialized) omVmCallback_registerFunction(&kVmCallbacks);
  if (RkOpglInitialize(1) != 0) nativeFatalError("failed to initialize QUOR OPGL");
  state.initialized = 1;
  state.arrayBufferBound = state.elementArrayBufferBound = 0;
  for (OpglClientArray& a : state.arrays) a = OpglClientArray{0, 0, -1, -1, -1};
}

void Java_com_quor_opgl_OpglGraphics_nativeStart() {
  JavaObject* graphics = nativeObjectParameter(0);  // a static native's first argument
  if (!graphics) return nativeThrow("java/lang/NullPointerException");
  RkGraphicsHandle handle = getIntField(state.graphicsId, graphics);
  std::int32_t gameScreen = getBooleanField(state.graphicsGameScreen, graphics) ? 1 : 0;
  GfxContext* context = RkGraphicsIsLive(handle) ? RkGraphicsFromHandle(handle) : nullptr;
  if (!context || RkOpglStart(context, gameScreen) != 0)
    nativeThrowWithMessage(kIllegalArgument, "unsupported target");
}

void Java_com_quor_opgl_OpglGraphics_nativeFinish() { RkOpglFinish(); }

#define OPGL_NATIVE(name) void Java_com_quor_opgl_OpglGraphics_nativeGl##name()
#define OPGL_BOUND() \
  if (!targetBound()) return

OPGL_NATIVE(Clear) { OPGL_BOUND(); glClear(nativeIntParameter(1)); }
OPGL_NATIVE(ClearColor) {
  OPGL_BOUND();
  glClearColor(floatParameter(1), floatParameter(2), floatParameter(3), floatParameter(4));
}
OPGL_NATIVE(Color4f) {
  OPGL_BOUND();
  glColor4f(floatParameter(1), floatParameter(2), floatParameter(3), floatParameter(4));
}
OPGL_NATIVE(Color4ub) {
  OPGL_BOUND();
  auto low8 = [](std::uint32_t i) { return static_cast<GLubyte>(nativeIntParameter(i)); };
  glColor4ub(low8(1), low8(2), low8(3), low8(4));
}
OPGL_NATIVE(Disable) { OPGL_BOUND(); glDisable(nativeIntParameter(1)); }
OPGL_NATIVE(Enable) { OPGL_BOUND(); glEnable(nativeIntParameter(1)); }
OPGL_NATIVE(Flush) { OPGL_BOUND(); glFlush(); }
OPGL_NATIVE(Frustumf) {
  OPGL_BOUND();
  glFrustumf(floatParameter(1), floatParameter(2), floatParameter(3), floatParameter(4), floatParameter(5),
             floatParameter(6));
}
OPGL_NATIVE(LoadIdentity) { OPGL_BOUND(); glLoadIdentity(); }
OPGL_NATIVE(MatrixMode) { OPGL_BOUND(); glMatrixMode(nativeIntParameter(1)); }
OPGL_NATIVE(Orthof) {
  OPGL_BOUND();
  glOrthof(floatParameter(1), floatParameter(2), floatParameter(3), floatParameter(4), floatParameter(5),
           floatParameter(6));
}
OPGL_NATIVE(PopMatrix) { OPGL_BOUND(); glPopMatrix(); }
OPGL_NATIVE(PushMatrix) { OPGL_BOUND(); glPushMatrix(); }
OPGL_NATIVE(Rotatef) {
  OPGL_BOUND();
  glRotatef(floatParameter(1), floatParameter(2), floatParameter(3), floatParameter(4));
}
OPGL_NATIVE(Scalef) { OPGL_BOUND(); glScalef(floatParameter(1), floatParameter(2), floatParameter(3)); }
OPGL_NATIVE(ShadeModel) { OPGL_BOUND(); glShadeModel(nativeIntParameter(1)); }
OPGL_NATIVE(Translatef) { OPGL_BOUND(); glTranslatef(floatParameter(1), floatParameter(2), floatParameter(3)); }
OPGL_NATIVE(Viewport) {
  OPGL_BOUND();
  glViewport(nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3), nativeIntParameter(4));
}
OPGL_NATIVE(Scissor) {
  OPGL_BOUND();
  glScissor(nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3), nativeIntParameter(4));
}
OPGL_NATIVE(GetError) { OPGL_BOUND(); pushIntResult(static_cast<std::int32_t>(glGetError())); }
OPGL_NATIVE(GetString) {
  OPGL_BOUND();
  const char* text = reinterpret_cast<const char*>(glGetString(nativeIntParameter(1)));
  pushObjectResult(text ? nativeNewStringFromUtf8(text, static_cast<std::int32_t>(std::strlen(text))) : nullptr);
}
OPGL_NATIVE(LoadMatrixf) {
  OPGL_BOUND();
  withFloatArray(1, 16, [](const GLfloat* m) { glLoadMatrixf(m); });
}
OPGL_NATIVE(MultMatrixf) {
  OPGL_BOUND();
  withFloatArray(1, 16, [](const GLfloat* m) { glMultMatrixf(m); });
}

}  // extern "C"
