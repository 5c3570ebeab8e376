// The OpenGL ES binding's start and stop natives and the checks that all its natives
// share.
#include "gl3d/opengles/opgl_binding.h"
#include "gl3d/opengles/opgl_porting.h"
#include "graphics/glbuffer/gl_buffer_memory.h"
#include "graphics/porting/rk_graphics.h"
#include "vm/memory/pinning.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/native/vm_device_services.h"
#include "vm/rom/vm_data_sections.h"
#include "vmhost/vm_modules.h"

using namespace quor;

namespace opgl {
namespace {

constexpr const char* kGraphics = "javax/microedition/lcdui/Graphics";
constexpr const char* kBuffer = "com/quor/opgl/Buffer";
constexpr const char* kOpglGraphics = "com/quor/opgl/OpglGraphics";
constexpr const char* kBufferSignature = "Lcom/quor/opgl/Buffer;";
// In the order of ClientArrayKind, because nativeInitialize stores the index of name k in
// arrayFields[k]. The texture-coordinate field serves unit 0 only; later units use the Buffer
// array field.
constexpr const char* kArrayFieldNames[kKinds] = {"vertexBuffer_",   "normalBuffer_", "colorBuffer_",
                                                  "texCoordBuffer_", "weightBuffer_", "matrixIndexBuffer_",
                                                  "pointSizeBuffer_"};

// The one state behind binding(). Its field indexes and classes are usable only after
// nativeInitialize has filled them.
VM_DATA BindingState state;

void stopped() { RkOpglFinalize(4); }
const omVmCallbackOps kVmCallbacks{nullptr, nullptr, nullptr, stopped};

}  // namespace

BindingState& binding() { return state; }

// Reads the receiver's target field at each call, so it suits instance natives only. On false the
// caller must return at once, leaving the exception pending.
bool targetBound() {
  if (getObjectField(state.target, getNativeReceiver())) return true;
  nativeThrowWithMessage(kIllegalState, "target is not bound");
  return false;
}

// Takes the element size from the class and then requires the Java field to agree. The class must
// be exactly one of the four, since the records are compared by address. out is written only on
// success, with a pointer moved on by the bounds offset in elements: offset 3 in a short buffer is
// 6 bytes. An empty range passes if the memory is there.
bool readDirectBuffer(JavaObject* buffer, DirectBuffer* out, const char* wrongClassMessage) {
  if (!buffer) {
    nativeThrow(kNullPointer);
    return false;
  }
  ClassRecord* c = buffer->clazz.get();
  std::int32_t size = c == state.byteBuffer                            ? 1
                      : c == state.shortBuffer                         ? 2
                      : c == state.intBuffer || c == state.floatBuffer ? 4
                                                                       : 0;
  if (size == 0) {
    wrongClassMessage ? nativeThrowWithMessage(kIllegalArgument, wrongClassMessage) : nativeThrow(kIllegalArgument);
    return false;
  }
  std::uint8_t* memory = glBufferMemory(getIntField(state.bufferAddress, buffer));
  // Held in 64 bits so that first + count cannot wrap: an offset of 2147483647 with a length of 1
  // gives 2147483648, which fails the capacity test instead of turning negative.
  std::int64_t first = getIntField(state.bufferBoundsOffset, buffer);
  std::int64_t count = getIntField(state.bufferBoundsLength, buffer);
  std::int64_t capacity = getIntField(state.bufferCapacity, buffer);
  // No memory: it went back (or never came); nothing may be read there.
  bool sound = memory && getIntField(state.bufferElementSize, buffer) == size && first >= 0 && count >= 0 &&
               first + count <= capacity;
  if (!sound) {
    nativeThrow(kIllegalArgument);
    return false;
  }
  *out = DirectBuffer{c, memory + first * size, static_cast<std::int32_t>(count), size};
  return true;
}

}  // namespace opgl

using namespace opgl;

extern "C" {

void Java_com_quor_opgl_OpglGraphics_nativeGetOpglSupport() { pushIntResult(omApp_isOpglEnabled() == 1 ? 1 : 0); }

// Looks up the fields and classes first, then starts the library, then resets what the natives
// remember about it. It can run again: the lookups and the reset are repeated, the callback
// registration is not.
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
  state.texCoordUnitBuffersField =
      getFieldIndexByClassName("texCoordUnitBuffers_", "[Lcom/quor/opgl/Buffer;", kOpglGraphics);
  state.byteBuffer = nativeFindClass("com/quor/opgl/ByteBuffer");
  state.shortBuffer = nativeFindClass("com/quor/opgl/ShortBuffer");
  state.intBuffer = nativeFindClass("com/quor/opgl/IntBuffer");
  state.floatBuffer = nativeFindClass("com/quor/opgl/FloatBuffer");
  // With a class missing, the library is not started and the records below are not reset.
  if (!state.byteBuffer || !state.shortBuffer || !state.intBuffer || !state.floatBuffer) return;
  // The flag is set only after the library has started, so the first run registers the callbacks
  // and later ones skip it.
  if (!state.initialized) omVmCallback_registerFunction(&kVmCallbacks);
  if (RkOpglInitialize(1) != 0) nativeFatalError("failed to initialize QUOR OPGL");
  state.initialized = 1;
  state.arrayBufferBound = state.elementArrayBufferBound = 0;
  // Disabled, direct and with every size at -1. If an array is enabled before a pointer is set,
  // directArraysHold sees the negative bytesAvailable and the draw is refused.
  for (OpglClientArray& a : state.arrays) a = OpglClientArray{0, 0, -1, -1, -1, -1, -1, -1};
  // Unit 0 is also the initial client-active unit of OpenGL ES; recordOf relies on the two
  // agreeing.
  state.clientActiveUnit = 0;
  resetBufferObjects();
}

// Starts drawing to the target behind a Graphics object. A null argument gives
// NullPointerException; a handle that is no longer live and a target the library refuses both give
// the same IllegalArgumentException.
void Java_com_quor_opgl_OpglGraphics_nativeStart() {
  JavaObject* graphics = nativeObjectParameter(0);  // a static native's first argument
  if (!graphics) return nativeThrow(kNullPointer);
  RkGraphicsHandle handle = getIntField(state.graphicsId, graphics);
  std::int32_t gameScreen = getBooleanField(state.graphicsGameScreen, graphics) ? 1 : 0;
  // The handle is a plain integer from a Java field, so it is turned into a context only once it
  // is known to be live.
  GfxContext* context = RkGraphicsIsLive(handle) ? RkGraphicsFromHandle(handle) : nullptr;
  // The null test comes first, so RkOpglStart is not called without a context.
  if (!context || RkOpglStart(context, gameScreen) != 0) nativeThrowWithMessage(kIllegalArgument, "unsupported target");
}

void Java_com_quor_opgl_OpglGraphics_nativeFinish() { RkOpglFinish(); }

}  // extern "C"
