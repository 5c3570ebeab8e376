// Natives of com/ombrel/graphics/j3d (Texture, Figure, ActionTable, AffineTrans, Vector3D,
// Util3D) and com/nuvix/amuse/j3d/Canvas3D. Texture, Figure and ActionTable wrap an
// engine object (the peer, in "_nId") loaded from application bytes or a resource; the
// engine's loaders check what they read, and the natives hand them only whole Java
// arrays and bounded names. AffineTrans, Vector3D and Util3D compute in the engine.
#include <cstring>

#include "gl3d/j3d/dmx3d_module.h"
#include "gl3d/j3d/j3d_fields.h"
#include "gl3d/j3d/lumi3d_binding.h"
#include "graphics/image/bitmap_jobs.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/porting/rk_graphics.h"
#include "vm/classfile/class_file_stream.h"
#include "vm/classfile/class_path.h"
#include "vm/execution/class_lookup.h"
#include "vm/memory/pinning.h"
#include "vmhost/vm_modules.h"

using namespace quor;
using namespace j3d;
namespace L = Lumi3DBinding;

namespace {

// A native that throws one of these returns right after the call. The helpers below that answer
// false or true after throwing leave that return to their caller.
constexpr const char* kIllegalState = "java/lang/IllegalStateException";
constexpr const char* kNullPointer = "java/lang/NullPointerException";
constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";
// Counted without the terminator: createFromResource's buffer has one byte more, 256.
constexpr std::uint32_t kMaxResourceName = 255;

FieldIndex imageId{"javax/microedition/lcdui/Image", "_nId", "I"};
FieldIndex imageOffScreen{"javax/microedition/lcdui/Image", "isOffScreen", "Z"};
// registerFinalizer is handed the address of one of these records for each class, so they are kept
// at file scope rather than inside the native that registers them.
NativeFinalizerRecord textureFinalizer{}, figureFinalizer{}, actionTableFinalizer{};

// Refused while the sprite canvas has the screen; the engine started when it is not.
bool enginePreamble() {
  // Tested before the engine is touched, so a refused call never starts it. On false an exception
  // has already been raised, and the caller must neither throw again nor go on to the engine.
  if (Dmx3d_host().spriteCanvasOnScreen()) {
    nativeThrow(kIllegalState);
    return false;
  }
  if (Dmx3d_startEngine() != kDmx3dOk) {
    nativeThrow("java/lang/RuntimeException");
    return false;
  }
  return true;
}

// The loader of one kind: initialise the peer with the shared allocator, then load.
bool initializeAndLoad(Dmx3dPeerKind kind, void* peer, Lumi3DInputStream* stream, std::int32_t sphere) {
  // Initialising comes before loading for each kind. Once this function has been entered with a
  // valid kind, the peer must be released with Dmx3d_finalizePeer, even when the load fails;
  // Dmx3d_freePeer is for a peer that never got this far.
  Lumi3DAllocator* allocator = Dmx3d_getAllocator();
  switch (kind) {
    case Dmx3dPeerKind::Texture:
      L::Texture_initialize(static_cast<Texture*>(peer), allocator);
      // Only textures use sphere; figures and action tables ignore it, and their natives pass 0.
      return L::Texture_loadBmpData(static_cast<Texture*>(peer), stream, sphere);
    case Dmx3dPeerKind::Figure:
      L::Figure_initialize(static_cast<Figure*>(peer), allocator);
      return L::Figure_loadMbacData(static_cast<Figure*>(peer), stream);
    case Dmx3dPeerKind::ActionTable:
      L::ActTable_initialize(static_cast<ActTable*>(peer), allocator);
      return L::ActTable_loadMtraData(static_cast<ActTable*>(peer), stream);
  }
  // Reached only by a kind value outside the three cases; the callers treat it as a failed load.
  return false;
}

// A peer from the whole of a byte array; 0 when memory or the load fails.
void createFromBytes(Dmx3dPeerKind kind, JavaArray* data, std::int32_t sphere) {
  if (!data) {
    nativeThrow(kNullPointer);
    return;
  }
  // The input stream is given the raw address of the array's data, so the lock must last until the
  // load has finished reading. Each path from here on runs down to the matching unlock.
  objectLock(data);
  void* peer = Dmx3d_allocPeer(kind);
  std::int32_t result = 0;
  // The peer has been allocated but not initialised at this point, so it is freed, not finalized.
  // The exception is already raised; the code still falls through so that the array is unlocked,
  // and 0 is pushed.
  if (peer && !enginePreamble()) {
    Dmx3d_freePeer(peer);
    peer = nullptr;
  }
  if (peer) {
    Lumi3DInputStream* stream =
        Dmx3d_openByteStream(getByteArrayData(data), static_cast<std::uint32_t>(getByteArrayLength(data)));
    // The handle is made only after a successful load, so Java never receives one for a
    // half-loaded peer. A failed load throws nothing here: the 0 result is the only sign of it.
    if (initializeAndLoad(kind, peer, stream, sphere)) result = Dmx3d_peerHandle(peer);
    else Dmx3d_finalizePeer(peer);
  }
  objectUnlock(data);
  pushIntResult(result);
}

// A peer from an application resource. Names are bounded here, and system-package names
// are refused (looking them up in the application archive would end the run).
void createFromResource(Dmx3dPeerKind kind, JavaString* name, std::int32_t sphere) {
  if (!name) {
    nativeThrow(kNullPointer);
    return;
  }
  char text[kMaxResourceName + 1];
  // The unsigned cast turns a negative length into a huge one, so it is refused too. A length of
  // 255 passes and fills the 256-byte buffer together with its terminator; 256 gives an
  // IOException.
  if (static_cast<std::uint32_t>(getStringLength(name)) > kMaxResourceName) {
    nativeThrow("java/io/IOException");
    return;
  }
  getStringContentsSafely(name, text, sizeof text);
  // Names are taken from the archive's root, with or without the leading slash.
  const char* entry = text[0] == '/' ? text + 1 : text;
  // An empty entry is never looked up: both "" and "/" end as a null stream and so as an
  // IOException, the same answer as for a system-package name or a resource that does not open.
  // Only one leading slash is dropped, so "//a" is looked up as "/a".
  ClassFileStream* stream = entry[0] && !isSystemPackageName(entry, "/app.jar") ? openResourceStream(entry) : nullptr;
  if (!stream) {
    nativeThrow("java/io/IOException");
    return;
  }
  // The stream stays locked through the load and the close, since both still use it; it is
  // unlocked only after classStreamClose.
  objectLock(stream);
  void* peer = Dmx3d_allocPeer(kind);
  std::int32_t result = 0;
  // As in createFromBytes, a peer that was not yet initialised is freed, and control still goes on
  // to close and unlock the stream.
  if (peer && !enginePreamble()) {
    Dmx3d_freePeer(peer);
    peer = nullptr;
  }
  bool ranShort = false;
  if (peer) {
    if (initializeAndLoad(kind, peer, Dmx3d_openResourceStream(stream), sphere)) result = Dmx3d_peerHandle(peer);
    else Dmx3d_finalizePeer(peer);
    // Asked straight after the load, whether it succeeded or not, and kept in a local so that the
    // error can be thrown once the stream has been closed and unlocked.
    ranShort = Dmx3d_resourceStreamRanShort();
  }
  classStreamClose(stream);
  objectUnlock(stream);
  // A short read takes precedence over the load's result: the error is thrown and no handle is
  // pushed.
  if (ranShort) {
    nativeThrowWithMessage("java/lang/ClassFormatError", "Class file size does not match");
    return;
  }
  pushIntResult(result);
}

// Subclasses count as instances. A null object or a class that is not found answers false rather
// than throwing.
bool isInstanceOf(const JavaObject* object, const char* className) {
  ClassRecord* target = getRawClass(className);
  return object && target && isSuperclassOrSelf(object->clazz.get(), target);
}

// Class finalizers: a peer that the engine still uses, or that cannot be released now,
// stays (it is finalized with the others when the VM ends).
int finalizePeer(void* object, FieldIndex& idField, Dmx3dPeerKind kind, bool (*locked)(const void*)) {
  // No engine object behind the field means there is nothing to release, which is also the case
  // after an earlier finalization has set the field to 0.
  void* engineObject = Dmx3d_peerOf(kind, lcdui::intField(idField, object));
  if (!engineObject) return 0;
  // The same two conditions as in enginePreamble, tested directly because that function would
  // raise a Java exception, and here the peer is simply left alone.
  if (Dmx3d_host().spriteCanvasOnScreen() || Dmx3d_startEngine() != kDmx3dOk) return 0;
  if (locked(engineObject)) return 0;
  // The field is cleared before the peer is released, so the Java object never holds a handle to a
  // peer that is already gone.
  lcdui::setIntField(idField, object, 0);
  Dmx3d_finalizePeer(engineObject);
  return 0;
}
// Textures ask the engine's own lock test, while figures and action tables read the lock count
// directly through figureLocked.
int finalizeTexture(void* object) {
  return finalizePeer(object, textureId, Dmx3dPeerKind::Texture, L::Texture_isLocked);
}
// Figures and action tables are checked for locks too: a figure still queued in a render
// context must not be freed before the flush reads it.
bool figureLocked(const void* o) { return static_cast<const Lumi3DLockable*>(o)->lockCount > 0; }
int finalizeFigure(void* object) { return finalizePeer(object, figureId, Dmx3dPeerKind::Figure, figureLocked); }
int finalizeActionTable(void* object) {
  return finalizePeer(object, actionTableId, Dmx3dPeerKind::ActionTable, figureLocked);
}

// Parameter word i: an instance native's receiver is word 0, a static native's first
// argument is.
JavaObject* object(std::uint32_t i) { return lcdui::objectParameter(i); }
// Meaningful only in instance natives; static natives take their objects through object(i) from
// word 0.
JavaObject* self() { return getNativeReceiver(); }

// A rotation of a zeroed transform replaces the 3 × 3 part only.
void rotation(void (*rotate)(Atrans3i*, std::int32_t)) {
  // The angle is word 1 because the receiver is word 0. The receiver is written last, so a refused
  // call leaves it unchanged.
  if (!enginePreamble()) return;
  Atrans3i m{};
  rotate(&m, nativeIntParameter(1));
  writeAffineRotation(self(), m);
}

// True means the exception has been raised and the caller must return at once. Only the value 1
// refuses; any other answer lets the call through.
bool refuseInOpenGlApplications() {
  if (omApp_isOpglEnabled() != 1) return false;
  nativeThrowWithMessage(kIllegalState, "not supported for OPGL application");
  return true;
}

}  // namespace

extern "C" {

// ---- Texture ----

void Java_com_ombrel_graphics_j3d_Texture_initializeFieldIndex() {
  // Both classes must be found before the field indices are resolved, because the indices below
  // belong to the one or the other.
  if (!nativeFindClass(kTextureClass) || !nativeFindClass("javax/microedition/lcdui/Image")) return;
  textureId.get();
  textureForModel.get();
  imageId.get();
  imageOffScreen.get();
}

void Java_com_ombrel_graphics_j3d_Texture_nativeCreate() {
  bool forModel = nativeIntParameter(2) != 0;
  // The sphere argument is 0 when the texture is for models or when the receiver is a
  // com/nuvix/amuse/j3d/Texture or a subclass of it; otherwise it is 1. So a false flag on such a
  // receiver still gives 0.
  std::int32_t sphere = forModel || isInstanceOf(self(), "com/nuvix/amuse/j3d/Texture") ? 0 : 1;
  createFromBytes(Dmx3dPeerKind::Texture, lcdui::arrayParameter(1), sphere);
}

void Java_com_ombrel_graphics_j3d_Texture_nativeCreateByResource() {
  // Here the flag alone decides, with no look at the receiver's class: nonzero gives 0, zero gives
  // 1.
  createFromResource(Dmx3dPeerKind::Texture, lcdui::stringParameter(1), nativeIntParameter(2) != 0 ? 0 : 1);
}

void Java_com_ombrel_graphics_j3d_Texture_nativeImageToBitmap() {
  // The screen check comes before the null check, so a null image during a sprite canvas gives
  // IllegalStateException. The engine is not started, as the bitmap jobs do not go through it.
  if (Dmx3d_host().spriteCanvasOnScreen()) {
    nativeThrow(kIllegalState);
    return;
  }
  // A static native: the job is word 0, the image word 1 and the rectangle words 2 to 5.
  std::int32_t job = nativeIntParameter(0);
  JavaObject* image = object(1);
  if (!image) {
    nativeThrow(kNullPointer);
    return;
  }
  std::int32_t handle = lcdui::intField(imageId, image);
  if (handle == -1) {
    nativeThrow("java/lang/RuntimeException");
    return;
  }
  std::int32_t x = nativeIntParameter(2), y = nativeIntParameter(3), w = nativeIntParameter(4),
               h = nativeIntParameter(5);
  // Off-screen images and other images have separate job calls; both take the same handle,
  // rectangle and job number, and the result goes back to Java as it is.
  pushIntResult(lcdui::booleanField(imageOffScreen, image) ? RkImageBitmapJobStart(handle, x, y, w, h, job)
                                                           : RkBitmapJobStart(handle, x, y, w, h, job));
}

void Java_com_ombrel_graphics_j3d_Texture_nativeGetImageData() {
  if (Dmx3d_host().spriteCanvasOnScreen()) {
    nativeThrow(kIllegalState);
    return;
  }
  JavaArray* data = lcdui::arrayParameter(1);
  if (!data) {
    nativeThrow(kNullPointer);
    return;
  }
  // The pin lasts until the native returns, so the array's data address stays usable for the whole
  // copy. The array length is passed along as the limit of what may be written.
  lcdui::PinnedArray pin(data);
  pushIntResult(RkBitmapJobGetData(nativeIntParameter(0), reinterpret_cast<std::uint8_t*>(getByteArrayData(data)),
                                   getByteArrayLength(data)));
}

// Has no sprite canvas check, unlike the two natives above, so a job can be disposed of while that
// canvas has the screen.
void Java_com_ombrel_graphics_j3d_Texture_nativeDisposeImageData() { RkBitmapJobDispose(nativeIntParameter(0)); }

void Java_com_ombrel_graphics_j3d_Texture_registNativeFinalizer() {
  lcdui::registerFinalizer(&textureFinalizer, kTextureClass, finalizeTexture);
}

// ---- Figure ----

void Java_com_ombrel_graphics_j3d_Figure_initializeFieldIndex() {
  if (nativeFindClass(kFigureClass)) figureId.get();
}
void Java_com_ombrel_graphics_j3d_Figure_nativeCreate() {
  // Static, so the byte array is word 0, whereas Texture's nativeCreate finds it in word 1 after
  // the receiver.
  createFromBytes(Dmx3dPeerKind::Figure, lcdui::arrayParameter(0), 0);
}
void Java_com_ombrel_graphics_j3d_Figure_nativeCreateByResource() {
  createFromResource(Dmx3dPeerKind::Figure, lcdui::stringParameter(0), 0);
}
void Java_com_ombrel_graphics_j3d_Figure_nativeSetPosture() {
  if (!enginePreamble()) return;
  // The action table arrives as a peer handle, not as a Java object, and is resolved as the
  // ActionTable kind. Words 2 and 3 are passed on as the engine's action and frame arguments.
  auto* actions = static_cast<ActTable*>(Dmx3d_peerOf(Dmx3dPeerKind::ActionTable, nativeIntParameter(1)));
  L::Figure_setPosture(peer<Figure>(figureId, self()), actions, nativeIntParameter(2), nativeIntParameter(3));
}
void Java_com_ombrel_graphics_j3d_Figure_nativeGetNumPatterns() {
  if (!enginePreamble()) return;
  pushIntResult(L::Figure_getNumPatterns(peer<Figure>(figureId, self())));
}
void Java_com_ombrel_graphics_j3d_Figure_nativeSetPattern() {
  if (!enginePreamble()) return;
  // The Java int is passed on bit for bit: -1 reaches the engine as 0xFFFFFFFF.
  L::Figure_setPattern(peer<Figure>(figureId, self()), static_cast<std::uint32_t>(nativeIntParameter(1)));
}
void Java_com_ombrel_graphics_j3d_Figure_registNativeFinalizer() {
  lcdui::registerFinalizer(&figureFinalizer, kFigureClass, finalizeFigure);
}

// ---- ActionTable ----

void Java_com_ombrel_graphics_j3d_ActionTable_initializeFieldIndex() {
  if (nativeFindClass(kActionTableClass)) actionTableId.get();
}
void Java_com_ombrel_graphics_j3d_ActionTable_nativeCreate() {
  createFromBytes(Dmx3dPeerKind::ActionTable, lcdui::arrayParameter(0), 0);
}
void Java_com_ombrel_graphics_j3d_ActionTable_nativeCreateByResource() {
  createFromResource(Dmx3dPeerKind::ActionTable, lcdui::stringParameter(0), 0);
}
void Java_com_ombrel_graphics_j3d_ActionTable_getNumAction() {
  if (!enginePreamble()) return;
  pushIntResult(L::ActTable_getNumAction(peer<ActTable>(actionTableId, self())));
}
void Java_com_ombrel_graphics_j3d_ActionTable_nativeGetNumFrame() {
  if (!enginePreamble()) return;
  pushIntResult(L::ActTable_getMaxFrame(peer<ActTable>(actionTableId, self()), nativeIntParameter(1)));
}
void Java_com_ombrel_graphics_j3d_ActionTable_registNativeFinalizer() {
  lcdui::registerFinalizer(&actionTableFinalizer, kActionTableClass, finalizeActionTable);
}

// ---- AffineTrans ----

void Java_com_ombrel_graphics_j3d_AffineTrans_initializeFieldIndex() {
  if (!nativeFindClass(kAffineClass)) return;
  for (FieldIndex& f : affine) f.get();
}

void Java_com_ombrel_graphics_j3d_AffineTrans_nativeTransPoint() {
  // Null checks come before enginePreamble, so a null argument gives NullPointerException even
  // while the sprite canvas is on screen.
  JavaObject *src = object(1), *dst = object(2);
  if (!src || !dst) {
    nativeThrow(kNullPointer);
    return;
  }
  if (!enginePreamble()) return;
  Atrans3i m = readAffineTrans(self());
  // Input and output are separate locals and dst is written last, so src and dst may be the same
  // Java object.
  Vec3i in = readVector3D(src), out{};
  L::Atrans3i_transPoint(&m, &in, &out);
  writeVector3D(dst, out);
}

void Java_com_ombrel_graphics_j3d_AffineTrans_nativeMultiply() {
  JavaObject *a = object(1), *b = object(2);
  if (!a || !b) {
    nativeThrow(kNullPointer);
    return;
  }
  if (!enginePreamble()) return;
  // Both operands are copied before the receiver is written, so the receiver may itself be a or b.
  Atrans3i ma = readAffineTrans(a), mb = readAffineTrans(b), result{};
  L::Atrans3i_multiply2(&result, &ma, &mb);
  writeAffineTrans(self(), result);
}

void Java_com_ombrel_graphics_j3d_AffineTrans_nativeRotationX() { rotation(L::Atrans3i_setRotateX); }
void Java_com_ombrel_graphics_j3d_AffineTrans_nativeRotationY() { rotation(L::Atrans3i_setRotateY); }
void Java_com_ombrel_graphics_j3d_AffineTrans_nativeRotationZ() { rotation(L::Atrans3i_setRotateZ); }

void Java_com_ombrel_graphics_j3d_AffineTrans_nativeRotationV() {
  JavaObject* axis = object(1);
  if (!axis) {
    nativeThrow(kNullPointer);
    return;
  }
  if (!enginePreamble()) return;
  Atrans3i m{};
  Vec3i v = readVector3D(axis);
  // The axis is word 1, which puts the angle in word 2, not in word 1 as for the three rotations
  // above.
  L::Atrans3i_setRotateV(&m, &v, nativeIntParameter(2));
  writeAffineRotation(self(), m);
}

void Java_com_ombrel_graphics_j3d_AffineTrans_nativeViewTrans() {
  JavaObject *position = object(1), *look = object(2), *up = object(3);
  if (!position || !look || !up) {
    nativeThrow(kNullPointer);
    return;
  }
  if (!enginePreamble()) return;
  Vec3i p = readVector3D(position), l = readVector3D(look), u = readVector3D(up), side{};
  // The cross product is zero when look and up are parallel or one of them is zero, and then no
  // view can be built. With look and up both (0, 0, 4096), side is (0, 0, 0): the native pushes 0
  // and leaves the receiver unchanged.
  L::Vec3i_cross2(&side, &l, &u);
  if (side.x == 0 && side.y == 0 && side.z == 0) {
    pushIntResult(0);
    return;
  }
  Atrans3i m{};
  L::Atrans3i_setViewTrans(&m, &p, &l, &u);
  writeAffineTrans(self(), m);
  pushIntResult(1);
}

// ---- Vector3D ----

void Java_com_ombrel_graphics_j3d_Vector3D_initializeFieldIndex() {
  if (!nativeFindClass(kVectorClass)) return;
  vectorX.get();
  vectorY.get();
  vectorZ.get();
}

void Java_com_ombrel_graphics_j3d_Vector3D_unit() {
  Vec3i v = readVector3D(self());
  // A zero vector has no direction to keep. It is refused before the engine is asked for, so this
  // exception wins over those of enginePreamble.
  if (v.x == 0 && v.y == 0 && v.z == 0) {
    nativeThrow(kIllegalArgument);
    return;
  }
  if (!enginePreamble()) return;
  Vec3i out{};
  L::Vec3i_normalize12(&out, &v);
  writeVector3D(self(), out);
}

void Java_com_ombrel_graphics_j3d_Vector3D_nativeInnerProduct() {
  JavaObject *a = object(0), *b = object(1);
  if (!a || !b) {
    nativeThrow(kNullPointer);
    return;
  }
  if (!enginePreamble()) return;
  Vec3i va = readVector3D(a), vb = readVector3D(b);
  pushIntResult(L::Vec3i_dot(&va, &vb));
}

void Java_com_ombrel_graphics_j3d_Vector3D_nativeOuterProduct() {
  JavaObject* v = object(1);
  if (!v) {
    nativeThrow(kNullPointer);
    return;
  }
  if (!enginePreamble()) return;
  Vec3i a = readVector3D(self()), b = readVector3D(v);
  // The first argument is both operand and destination. Since a is a copy, the receiver changes
  // only at the write below, and v may be the receiver itself.
  L::Vec3i_cross(&a, &b);
  writeVector3D(self(), a);
}

// ---- Util3D ----

void Java_com_ombrel_graphics_j3d_Util3D_sqrt() {
  // The refusals run in order: OPGL application, negative argument, then the engine's state. After
  // the sign check the cast to unsigned cannot change the value.
  if (refuseInOpenGlApplications()) return;
  std::int32_t n = nativeIntParameter(0);
  if (n < 0) {
    nativeThrow(kIllegalArgument);
    return;
  }
  if (!enginePreamble()) return;
  pushIntResult(static_cast<std::int32_t>(L::Util3D_iSqrt(static_cast<std::uint32_t>(n))));
}
void Java_com_ombrel_graphics_j3d_Util3D_sin() {
  // The || stops at the first refusal, so an OPGL application gets one exception and the engine is
  // not started.
  if (refuseInOpenGlApplications() || !enginePreamble()) return;
  pushIntResult(L::Util3D_sin12(nativeIntParameter(0)));
}
void Java_com_ombrel_graphics_j3d_Util3D_cos() {
  if (refuseInOpenGlApplications() || !enginePreamble()) return;
  pushIntResult(L::Util3D_cos12(nativeIntParameter(0)));
}

// ---- Canvas3D ----

void Java_com_nuvix_amuse_j3d_Canvas3D_initializeFieldIndex() {
  JavaObject* graphics = object(0);
  if (!graphics) {
    nativeThrow(kNullPointer);
    return;
  }
  RkDisplayInfo info;
  RkDisplayGetInfo(&info);
  // A zero screen is turned into kRkInvalidHandle before the width and height are asked for, so 0
  // is never passed on as an image handle.
  RkImageHandle screen = info.screen ? static_cast<RkImageHandle>(info.screen) : kRkInvalidHandle;
  setIntFieldByName("_nIdScreen", "I", graphics, 0);
  setIntFieldByName("WIDTH", "I", graphics, RkImageGetWidth(screen));
  setIntFieldByName("HEIGHT", "I", graphics, RkImageGetHeight(screen));
}

// Reports the condition that makes enginePreamble throw, without throwing and without starting the
// engine, so Java code can ask first.
void Java_com_nuvix_amuse_j3d_Canvas3D_isACanvasOnScreen() { pushIntResult(Dmx3d_host().spriteCanvasOnScreen()); }

}  // extern "C"
