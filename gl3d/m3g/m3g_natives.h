// Helpers shared by the M3G native files: the symbol of a native and the common shapes
// of getters and setters on the receiver's engine object.
#pragma once

#include "gl3d/m3g/m3g_native_call.h"

#define M3G_NATIVE(cls, name) extern "C" void Java_javax_microedition_m3g_##cls##_##name()

// A native whose receiver's peer is passed to the body as s; nothing runs for peer 0.
#define M3G_VOID_ON_SELF(cls, name, body) \
  M3G_NATIVE(cls, name) {                 \
    quor::M3gNativeCall c;                \
    if (M3gHandle s = c.self()) {         \
      body;                               \
    }                                     \
    c.returnVoid();                       \
  }
#define M3G_INT_OF_SELF(cls, name, expr)     \
  M3G_NATIVE(cls, name) {                    \
    quor::M3gNativeCall c;                   \
    const M3gHandle s = c.self();            \
    c.returnInt(s ? std::int32_t(expr) : 0); \
  }
#define M3G_FLOAT_OF_SELF(cls, name, expr) \
  M3G_NATIVE(cls, name) {                  \
    quor::M3gNativeCall c;                 \
    const M3gHandle s = c.self();          \
    c.returnFloat(s ? float(expr) : 0.0f); \
  }
#define M3G_BOOL_OF_SELF(cls, name, expr) \
  M3G_NATIVE(cls, name) {                 \
    quor::M3gNativeCall c;                \
    const M3gHandle s = c.self();         \
    c.returnBool(s && (expr));            \
  }
// A void native that raises the engine's code by the table of mapped codes.
#define M3G_MAPPED_ON_SELF(cls, name, expr)                                \
  M3G_NATIVE(cls, name) {                                                  \
    quor::M3gNativeCall c;                                                 \
    if (M3gHandle s = c.self()) c.raise((expr), quor::M3gErrors::kMapped); \
    c.returnVoid();                                                        \
  }
// The setter and getter natives of one property, NTVset<Name> passing its one parameter
// and NTVget<Name> answering the engine's value: an int, a float, or a linked object's peer.
#define M3G_INT_PROPERTY(cls, name, set, get)                \
  M3G_VOID_ON_SELF(cls, NTVset##name, set(s, c.intParam(1))) \
  M3G_INT_OF_SELF(cls, NTVget##name, get(s))
#define M3G_FLOAT_PROPERTY(cls, name, set, get)                \
  M3G_VOID_ON_SELF(cls, NTVset##name, set(s, c.floatParam(1))) \
  M3G_FLOAT_OF_SELF(cls, NTVget##name, get(s))
#define M3G_LINK_PROPERTY(cls, name, set, get)                \
  M3G_VOID_ON_SELF(cls, NTVset##name, set(s, c.peerParam(1))) \
  M3G_INT_OF_SELF(cls, NTVget##name, get(s))
// NTVset<Name>Enable and NTVis<Name>Enabled over an engine flag chosen by which.
#define M3G_FLAG_PROPERTY(cls, name, set, get, which)                        \
  M3G_VOID_ON_SELF(cls, NTVset##name##Enable, set(s, which, c.boolParam(1))) \
  M3G_BOOL_OF_SELF(cls, NTVis##name##Enabled, get(s, which))
// The crop rectangle of Background and Sprite3D: set together, read apart.
#define M3G_CROP_NATIVES(cls, set, get)                                                                 \
  M3G_VOID_ON_SELF(cls, NTVsetCrop, set(s, c.intParam(1), c.intParam(2), c.intParam(3), c.intParam(4))) \
  M3G_INT_OF_SELF(cls, NTVgetCropX, get(s, 0))                                                          \
  M3G_INT_OF_SELF(cls, NTVgetCropY, get(s, 1))                                                          \
  M3G_INT_OF_SELF(cls, NTVgetCropWidth, get(s, 2))                                                      \
  M3G_INT_OF_SELF(cls, NTVgetCropHeight, get(s, 3))
// Finalizers and closers of counted (release) and uncounted (destroy) objects.
#define M3G_DISPOSERS(cls, dispose)                                 \
  M3G_NATIVE(cls, finalize) { quor::m3gFinalizeReceiver(dispose); } \
  M3G_NATIVE(cls, closeI) { quor::m3gCloseReceiver(dispose); }

namespace quor {

using M3gDispose = void (*)(M3gHandle);
// finalize: when "p" is not 0, writes 0 into it and disposes of the engine object.
void m3gFinalizeReceiver(M3gDispose dispose);
// closeI: disposes of the engine object and leaves "p".
void m3gCloseReceiver(M3gDispose dispose);
// Registers the collector's finalizers of the M3G classes for this VM run.
void m3gRegisterFinalizers();
// A makeI result: the new peer after the finalizers are in place.
void m3gReturnNew(M3gNativeCall& c, M3gHandle peer);

}  // namespace quor
