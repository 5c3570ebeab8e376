// Natives of Graphics3D. An lcdui Graphics target is drawn on through a buffer of
// 0xAARRGGBB words the size of its surface: the clip rectangle is read in at bind and
// written back at release, so the surface's own pixel format never reaches the engine.
#include "gl3d/m3g/m3g_natives.h"
#include "graphics/context/gfx_context.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/surface/gfx_surface.h"

using namespace quor;

namespace {

// The surface behind the lcdui Graphics the receiver's "org" field holds; null when the
// object is no Graphics or its context is gone.
GfxSurface* targetSurface(M3gNativeCall& c) {
  // clazz serves twice, first as the receiver's class and then as the lcdui class, so the id of
  // "org" has to be taken before the second use.
  OmHandle self = c.slot(), target = c.slot(), clazz = c.slot();
  omHandleIF_getThis(self);
  omHandleIF_getObjectClass(self, clazz);
  OmFieldId org = omHandleIF_getFieldId(clazz, "org", "Ljava/lang/Object;");
  if (!org) return nullptr;
  omHandleIF_getObjectField(self, org, target);
  // "org" is declared as a plain Object, so the instance check must come before "_nId" is looked
  // up and read as an int.
  if (!*target || !omHandleIF_findClass("javax/microedition/lcdui/Graphics", clazz) ||
      !omHandleIF_isInstanceOf(target, clazz))
    return nullptr;
  OmFieldId id = omHandleIF_getFieldId(clazz, "_nId", "I");
  if (!id) return nullptr;
  const auto context = static_cast<RkGraphicsHandle>(omHandleIF_getIntField(target, id));
  // The context is only a number kept in a Java field, so it is checked for being live before it
  // is turned into a pointer.
  if (!RkGraphicsIsLive(context)) return nullptr;
  GfxContext* g = RkGraphicsFromHandle(context);
  return g && g->surface && g->surface->pixels ? g->surface : nullptr;
}

// Gives an engine error code. On success the buffer stays with the binding until NTVreleaseG or
// disposeGraphics3D frees it; on failure nothing stays allocated.
std::int32_t bindSurface(M3gNativeCall& c, M3gHandle s, GfxSurface* surface) {
  const std::int32_t clipX = c.intParam(1), clipY = c.intParam(2), clipW = c.intParam(3), clipH = c.intParam(4);
  const bool depth = c.intParam(5) != 0;
  const std::int32_t width = surface->width, height = surface->height;
  // One word per surface pixel, whatever the clip: a 240 by 320 surface takes 307200 bytes. The
  // block arrives zero-filled, so pixels outside the clip start as 0.
  auto* words = static_cast<std::uint32_t*>(m3gHostAlloc(M3G_TAG_GRAPHICS3D, width * height * 4));
  if (!words) return M3G_OUT_OF_MEMORY;
  const std::int32_t error = m3gBindTarget(s, words, width, height, clipX, clipY, clipW, clipH, depth, c.intParam(6));
  // After a refused bind no release will come to find this buffer, so it is freed here.
  if (error != M3G_NO_ERROR) {
    m3gHostFree(words);
    return error;
  }
  std::int32_t clip[4];
  // The rectangle is asked back from the engine instead of being taken from the parameters.
  // NTVreleaseG asks in the same way, so reading in and writing back go by the engine's own clip.
  m3gTargetClip(s, clip);
  // The first word of the clip is found by rows of the full surface width: with width 240 and a
  // clip at (10, 20) it is word 20 * 240 + 10 = 4810. The stride is therefore the width too, not
  // the clip's width.
  GfxSurfaceReadArgb(words + clip[1] * width + clip[0], width, surface, clip[0], clip[1], clip[2], clip[3]);
  return M3G_NO_ERROR;
}

// A Graphics3D dropped while bound to a Graphics frees the buffer the bind took.
void disposeGraphics3D(M3gHandle g) {
  // The target is released before its buffer is freed, so the engine does not keep a pointer to
  // freed memory, and the destroy comes last because the other calls still need the handle.
  // Nothing is written back to the surface here.
  std::int32_t clip[4];
  if (std::uint32_t* words = m3gTargetClip(g, clip)) {
    m3gReleaseTarget(g);
    m3gHostFree(words);
  }
  m3gDestroy(g);
}

}  // namespace

M3G_NATIVE(Graphics3D, makeI) {
  M3gNativeCall c;
  quor::m3gReturnNew(c, m3gCreateGraphics3D());
}

// Loader can pass m3gDestroy itself; here the wrapper is needed, or a buffer still bound at that
// moment would stay allocated.
M3G_DISPOSERS(Graphics3D, disposeGraphics3D)

M3G_NATIVE(Graphics3D, NTVbindTargetG) {
  M3gNativeCall c;
  // The mask drops the low byte, so 0x04010400 to 0x040104FF all pass. This test comes before the
  // receiver is read, so a version mismatch is reported even for a null receiver.
  if ((m3gVersion() & 0xFFFFFF00u) != 0x04010400u) {
    omHandleIF_throwNew("java/lang/RuntimeException", "Lumi3D engine version is illegal.\n");
    return c.returnVoid();
  }
  const M3gHandle s = c.self();
  if (!s) {
    omHandleIF_throwNew("java/lang/NullPointerException", "N");
    return c.returnVoid();
  }
  GfxSurface* surface = targetSurface(c);
  // No usable surface becomes M3G_ILLEGAL_ARGUMENT without an engine call. A good bind passes
  // through raise as well, with M3G_NO_ERROR.
  c.raise(surface ? bindSurface(c, s, surface) : M3G_ILLEGAL_ARGUMENT, M3gErrors::kMappedWithNull);
  c.returnVoid();
}

// The counterpart of NTVbindTargetG: drawn pixels reach the surface only here. Without a bound
// buffer it does nothing.
M3G_NATIVE(Graphics3D, NTVreleaseG) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t clip[4];
  std::uint32_t* words = s ? m3gTargetClip(s, clip) : nullptr;
  if (words) {
    // The surface is looked up afresh, since its context may have gone since the bind. In that
    // case the pixels are dropped, but the target is still released and the buffer still freed.
    if (GfxSurface* surface = targetSurface(c)) {
      const std::int32_t width = surface->width;
      GfxSurfaceWriteArgb(words + clip[1] * width + clip[0], width, surface, clip[0], clip[1], clip[2], clip[3]);
    }
    m3gReleaseTarget(s);
    m3gHostFree(words);
  }
  c.returnVoid();
}

// An image target takes no host buffer and no pixel copies: the peer goes straight to the engine.
// Parameters 1 and 2 are not read.
M3G_NATIVE(Graphics3D, NTVbindTargetI) {
  M3gNativeCall c;
  if (M3gHandle s = c.self())
    c.raise(m3gBindImage(s, c.peerParam(3), c.intParam(4) != 0, c.intParam(5)), M3gErrors::kMapped);
  c.returnVoid();
}

// Only the engine's release is needed, because NTVbindTargetI allocated nothing. Further down,
// NTVrender3 and NTVrender4 share one engine call; the first passes -1 where the second passes its
// fifth parameter.
M3G_VOID_ON_SELF(Graphics3D, NTVreleaseTargetI, m3gReleaseTarget(s))
M3G_VOID_ON_SELF(Graphics3D, NTVsetViewport,
                 m3gSetViewport(s, c.intParam(1), c.intParam(2), c.intParam(3), c.intParam(4)))
M3G_VOID_ON_SELF(Graphics3D, NTVsetDepthRange, m3gSetDepthRange(s, c.floatParam(1), c.floatParam(2)))
M3G_MAPPED_ON_SELF(Graphics3D, NTVclear, m3gClear(s, c.peerParam(1)))
M3G_MAPPED_ON_SELF(Graphics3D, NTVrender3,
                   m3gRenderSubmesh(s, c.peerParam(1), c.peerParam(2), c.peerParam(3), c.peerParam(4), -1))
M3G_MAPPED_ON_SELF(Graphics3D, NTVrender4,
                   m3gRenderSubmesh(s, c.peerParam(1), c.peerParam(2), c.peerParam(3), c.peerParam(4), c.intParam(5)))
M3G_VOID_ON_SELF(Graphics3D, NTVsetCamera, m3gSetCamera(s, c.peerParam(1), c.peerParam(2)))

M3G_NATIVE(Graphics3D, NTVsetLight) {
  M3gNativeCall c;
  // Errors go through kMappedWithIndex, where NTVbindTargetI uses kMapped; a null receiver raises
  // nothing here.
  if (M3gHandle s = c.self())
    c.raise(m3gSetLight(s, c.intParam(1), c.peerParam(2), c.peerParam(3)), M3gErrors::kMappedWithIndex);
  c.returnVoid();
}

M3G_NATIVE(Graphics3D, NTVaddLight) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t ignored = 0;
  // The engine's error is dropped and not raised, so Java sees only the returned int, which is -1
  // without a receiver.
  c.returnInt(s ? m3gAddLight(s, c.peerParam(1), c.peerParam(2), &ignored) : -1);
}

M3G_VOID_ON_SELF(Graphics3D, NTVresetLights, m3gResetLights(s))

M3G_NATIVE(Graphics3D, NTVgetLight) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t ignored = 0;
  // The peer travels to Java as an int, with 0 when there is no receiver.
  c.returnInt(s ? std::int32_t(m3gGetLight(s, c.intParam(1), c.peerParam(2), &ignored)) : 0);
}

M3G_INT_OF_SELF(Graphics3D, NTVgetLightCount, m3gLightCount(s))
M3G_BOOL_OF_SELF(Graphics3D, NTVisDepthBufferEnabled, m3gIsDepthBufferEnabled(s))
M3G_INT_OF_SELF(Graphics3D, NTVgetHints, m3gHints(s))
M3G_FLOAT_OF_SELF(Graphics3D, NTVgetDepthRangeNear, m3gDepthRangeNear(s))
M3G_FLOAT_OF_SELF(Graphics3D, NTVgetDepthRangeFar, m3gDepthRangeFar(s))

M3G_MAPPED_ON_SELF(Graphics3D, NTVrender, m3gRenderWorld(s, c.peerParam(1)))
M3G_MAPPED_ON_SELF(Graphics3D, NTVrender2, m3gRenderNode(s, c.peerParam(1), c.peerParam(2)))

// The capability natives read no peer: a fresh record of the engine's properties each.
#define M3G_PROPERTY(name, field, kind) \
  M3G_NATIVE(Graphics3D, name) {        \
    quor::M3gNativeCall c;              \
    M3gEngineProperties p;              \
    m3gProperties(&p);                  \
    c.return ##kind(p.field);           \
  }
M3G_PROPERTY(NTVsupportAntialiasing, antialiasing, Bool)
M3G_PROPERTY(NTVsupportTrueColor, trueColor, Bool)
M3G_PROPERTY(NTVsupportDithering, dithering, Bool)
M3G_PROPERTY(NTVsupportMipmapping, mipmapping, Bool)
M3G_PROPERTY(NTVsupportPerspectiveCorrection, perspectiveCorrection, Bool)
M3G_PROPERTY(NTVsupportLocalCameraLighting, localCameraLighting, Bool)
M3G_PROPERTY(NTVmaxLights, maxLights, Int)
M3G_PROPERTY(NTVmaxViewportDimension, maxViewportDimension, Int)
M3G_PROPERTY(NTVmaxViewportWidth, maxViewportWidth, Int)
M3G_PROPERTY(NTVmaxViewportHeight, maxViewportHeight, Int)
M3G_PROPERTY(NTVmaxTextureDimension, maxTextureDimension, Int)
M3G_PROPERTY(NTVmaxSpriteCropDimension, maxSpriteCropDimension, Int)
M3G_PROPERTY(NTVmaxTransformsPerVertex, maxTransformsPerVertex, Int)
M3G_PROPERTY(NTVnumTextureUnits, textureUnits, Int)
