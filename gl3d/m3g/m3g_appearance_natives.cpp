// Natives of the rendering-state classes: Appearance, CompositingMode, PolygonMode,
// Material, Fog, Texture2D and Background. Plain property holders: the Java classes
// check the arguments, and the engine's error codes are dropped.
#include "gl3d/m3g/m3g_natives.h"

using quor::M3gNativeCall;

// Defines makeI and the disposers of a class whose engine object is created without arguments.
// Pass create as a bare function name, such as m3gCreateFog, because the macro adds the
// parentheses itself. The handle goes through m3gReturnNew, so the collector's finalizers are
// registered before Java receives it. Nothing is raised: whatever handle the engine gives, 0
// included, is what Java sees. The expansion ends in M3G_DISPOSERS with m3gRelease, so a class
// that uses this macro must not list its disposers again, and a class that needs another way of
// disposal cannot use it.
#define M3G_SIMPLE_MAKE(cls, create) \
  M3G_NATIVE(cls, makeI) {           \
    M3gNativeCall c;                 \
    quor::m3gReturnNew(c, create()); \
  }                                  \
  M3G_DISPOSERS(cls, m3gRelease)

// Appearance.
M3G_SIMPLE_MAKE(Appearance, m3gCreateAppearance)
M3G_INT_PROPERTY(Appearance, Layer, m3gSetLayer, m3gLayer)
M3G_LINK_PROPERTY(Appearance, Fog, m3gSetFog, m3gFog)
M3G_LINK_PROPERTY(Appearance, PolygonMode, m3gSetPolygonMode, m3gPolygonMode)
M3G_LINK_PROPERTY(Appearance, CompositingMode, m3gSetCompositingMode, m3gCompositingMode)
M3G_VOID_ON_SELF(Appearance, NTVsetTexture, m3gSetTexture(s, c.intParam(1), c.peerParam(2)))
M3G_INT_OF_SELF(Appearance, NTVgetTexture, m3gTexture(s, c.intParam(1), nullptr))
M3G_LINK_PROPERTY(Appearance, Material, m3gSetMaterial, m3gMaterial)

// CompositingMode.
M3G_SIMPLE_MAKE(CompositingMode, m3gCreateCompositingMode)
M3G_INT_PROPERTY(CompositingMode, Blending, m3gSetBlending, m3gBlending)
M3G_FLOAT_PROPERTY(CompositingMode, AlphaThreshold, m3gSetAlphaThreshold, m3gAlphaThreshold)
M3G_FLAG_PROPERTY(CompositingMode, AlphaWrite, m3gSetCompositingFlag, m3gCompositingFlag, 0)
M3G_FLAG_PROPERTY(CompositingMode, ColorWrite, m3gSetCompositingFlag, m3gCompositingFlag, 1)
M3G_FLAG_PROPERTY(CompositingMode, DepthWrite, m3gSetCompositingFlag, m3gCompositingFlag, 2)
M3G_FLAG_PROPERTY(CompositingMode, DepthTest, m3gSetCompositingFlag, m3gCompositingFlag, 3)
M3G_VOID_ON_SELF(CompositingMode, NTVsetDepthOffset, m3gSetDepthOffset(s, c.floatParam(1), c.floatParam(2)))
M3G_FLOAT_OF_SELF(CompositingMode, NTVgetDepthOffsetFactor, m3gDepthOffsetFactor(s))
M3G_FLOAT_OF_SELF(CompositingMode, NTVgetDepthOffsetUnits, m3gDepthOffsetUnits(s))

// PolygonMode.
M3G_SIMPLE_MAKE(PolygonMode, m3gCreatePolygonMode)
M3G_INT_PROPERTY(PolygonMode, Culling, m3gSetCulling, m3gCulling)
M3G_INT_PROPERTY(PolygonMode, Winding, m3gSetWinding, m3gWinding)
M3G_INT_PROPERTY(PolygonMode, Shading, m3gSetShading, m3gShading)
M3G_FLAG_PROPERTY(PolygonMode, TwoSidedLighting, m3gSetPolygonFlag, m3gPolygonFlag, 0)
M3G_FLAG_PROPERTY(PolygonMode, LocalCameraLighting, m3gSetPolygonFlag, m3gPolygonFlag, 1)
M3G_FLAG_PROPERTY(PolygonMode, PerspectiveCorrection, m3gSetPolygonFlag, m3gPolygonFlag, 2)

// Material.
M3G_SIMPLE_MAKE(Material, m3gCreateMaterial)
M3G_VOID_ON_SELF(Material, NTVsetColor, m3gSetMaterialColor(s, c.intParam(1), c.intParam(2)))
M3G_INT_OF_SELF(Material, NTVgetColor, m3gMaterialColor(s, c.intParam(1)))
M3G_FLOAT_PROPERTY(Material, Shininess, m3gSetShininess, m3gShininess)
M3G_VOID_ON_SELF(Material, NTVsetVertexColorTrackingEnable, m3gSetVertexColorTracking(s, c.boolParam(1)))
M3G_BOOL_OF_SELF(Material, NTVisVertexColorTrackingEnabled, m3gVertexColorTracking(s))

// Fog.
M3G_SIMPLE_MAKE(Fog, m3gCreateFog)
M3G_INT_PROPERTY(Fog, Mode, m3gSetFogMode, m3gFogMode)
M3G_VOID_ON_SELF(Fog, NTVsetLinear, m3gSetFogLinear(s, c.floatParam(1), c.floatParam(2)))
M3G_FLOAT_OF_SELF(Fog, NTVgetNearDistance, m3gFogNear(s))
M3G_FLOAT_OF_SELF(Fog, NTVgetFarDistance, m3gFogFar(s))
M3G_FLOAT_PROPERTY(Fog, Density, m3gSetFogDensity, m3gFogDensity)
M3G_INT_PROPERTY(Fog, Color, m3gSetFogColor, m3gFogColor)

// Texture2D.
M3G_NATIVE(Texture2D, makeI) {
  // Written out because M3G_SIMPLE_MAKE calls its creation function with no arguments, while a
  // texture is created from an image. The image comes as a Java object at parameter 1, and
  // peerParam gives its engine handle.
  M3gNativeCall c;
  // Needed only because the creation function reports through a pointer. It is not raised, unlike
  // in the constructors of AnimationTrack and KeyframeSequence, so a refused image shows in Java
  // as the returned handle and not as an exception.
  std::int32_t error = 0;
  quor::m3gReturnNew(c, m3gCreateTexture2D(c.peerParam(1), &error));
}
// Follows the hand-written makeI, since only M3G_SIMPLE_MAKE brings the disposers along.
// m3gRelease is also what the collector's table holds for Object3D, so a texture given up by a
// call and one that is collected drop their engine object through the same function. Keep the two
// in step if either changes.
M3G_DISPOSERS(Texture2D, m3gRelease)
M3G_LINK_PROPERTY(Texture2D, Image, m3gSetTextureImage, m3gTextureImage)
M3G_VOID_ON_SELF(Texture2D, NTVsetFiltering, m3gSetFiltering(s, c.intParam(1), c.intParam(2)))
M3G_INT_OF_SELF(Texture2D, NTVgetLevelFilter, m3gLevelFilter(s))
M3G_INT_OF_SELF(Texture2D, NTVgetImageFilter, m3gImageFilter(s))
M3G_VOID_ON_SELF(Texture2D, NTVsetWrapping, m3gSetWrapping(s, c.intParam(1), c.intParam(2)))
M3G_INT_OF_SELF(Texture2D, NTVgetWrappingS, m3gWrappingS(s))
M3G_INT_OF_SELF(Texture2D, NTVgetWrappingT, m3gWrappingT(s))
M3G_INT_PROPERTY(Texture2D, Blending, m3gSetTextureBlending, m3gTextureBlending)
M3G_INT_PROPERTY(Texture2D, BlendColor, m3gSetBlendColor, m3gBlendColor)

// Background.
M3G_SIMPLE_MAKE(Background, m3gCreateBackground)
M3G_FLAG_PROPERTY(Background, ColorClear, m3gSetBackgroundClear, m3gBackgroundClear, 0)
M3G_FLAG_PROPERTY(Background, DepthClear, m3gSetBackgroundClear, m3gBackgroundClear, 1)
M3G_INT_PROPERTY(Background, Color, m3gSetBackgroundColor, m3gBackgroundColor)
M3G_LINK_PROPERTY(Background, Image, m3gSetBackgroundImage, m3gBackgroundImage)
M3G_VOID_ON_SELF(Background, NTVsetImageMode, m3gSetBackgroundImageMode(s, c.intParam(1), c.intParam(2)))
M3G_INT_OF_SELF(Background, NTVgetImageModeX, m3gBackgroundImageMode(s, 0))
M3G_INT_OF_SELF(Background, NTVgetImageModeY, m3gBackgroundImageMode(s, 1))
M3G_CROP_NATIVES(Background, m3gSetBackgroundCrop, m3gBackgroundCrop)
