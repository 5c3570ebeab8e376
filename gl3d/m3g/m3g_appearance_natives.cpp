// Natives of the rendering-state classes: Appearance, CompositingMode, PolygonMode,
// Material, Fog, Texture2D and Background. Plain property holders: the Java classes
// check the arguments, and the engine's error codes are dropped.
#include "gl3d/m3g/m3g_natives.h"

using quor::M3gNativeCall;

#define M3G_SIMPLE_MAKE(cls, create)         \
    M3G_NATIVE(cls, makeI) {                 \
        M3gNativeCall c;                     \
        quor::m3gReturnNew(c, create());     \
    }                                        \
    M3G_DISPOSERS(cls, m3gRelease)

// Appearance.
M3G_SIMPLE_MAKE(Appearance, m3gCreateAppearance)
M3G_VOID_ON_SELF(Appearance, NTVsetLayer, m3gSetLayer(s, c.intParam(1)))
M3G_INT_OF_SELF(Appearance, NTVgetLayer, m3gLayer(s))
M3G_VOID_ON_SELF(Appearance, NTVsetFog, m3gSetFog(s, c.peerParam(1)))
M3G_INT_OF_SELF(Appearance, NTVgetFog, m3gFog(s))
M3G_VOID_ON_SELF(Appearance, NTVsetPolygonMode, m3gSetPolygonMode(s, c.peerParam(1)))
M3G_INT_OF_SELF(Appearance, NTVgetPolygonMode, m3gPolygonMode(s))
M3G_VOID_ON_SELF(Appearance, NTVsetCompositingMode, m3gSetCompositingMode(s, c.peerParam(1)))
M3G_INT_OF_SELF(Appearance, NTVgetCompositingMode, m3gCompositingMode(s))
M3G_VOID_ON_SELF(Appearance, NTVsetTexture, m3gSetTexture(s, c.intParam(1), c.peerParam(2)))
M3G_INT_OF_SELF(Appearance, NTVgetTexture, m3gTexture(s, c.intParam(1), nullptr))
M3G_VOID_ON_SELF(Appearance, NTVsetMaterial, m3gSetMaterial(s, c.peerParam(1)))
M3G_INT_OF_SELF(Appearance, NTVgetMaterial, m3gMaterial(s))

// CompositingMode.
M3G_SIMPLE_MAKE(CompositingMode, m3gCreateCompositingMode)
M3G_VOID_ON_SELF(CompositingMode, NTVsetBlending, m3gSetBlending(s, c.intParam(1)))
M3G_INT_OF_SELF(CompositingMode, NTVgetBlending, m3gBlending(s))
M3G_VOID_ON_SELF(CompositingMode, NTVsetAlphaThreshold, m3gSetAlphaThreshold(s, c.floatParam(1)))
M3G_FLOAT_OF_SELF(CompositingMode, NTVgetAlphaThreshold, m3gAlphaThreshold(s))
M3G_VOID_ON_SELF(CompositingMode, NTVsetAlphaWriteEnable, m3gSetCompositingFlag(s, 0, c.boolParam(1)))
M3G_BOOL_OF_SELF(CompositingMode, NTVisAlphaWriteEnabled, m3gCompositingFlag(s, 0))
M3G_VOID_ON_SELF(CompositingMode, NTVsetColorWriteEnable, m3gSetCompositingFlag(s, 1, c.boolParam(1)))
M3G_BOOL_OF_SELF(CompositingMode, NTVisColorWriteEnabled, m3gCompositingFlag(s, 1))
M3G_VOID_ON_SELF(CompositingMode, NTVsetDepthWriteEnable, m3gSetCompositingFlag(s, 2, c.boolParam(1)))
M3G_BOOL_OF_SELF(CompositingMode, NTVisDepthWriteEnabled, m3gCompositingFlag(s, 2))
M3G_VOID_ON_SELF(CompositingMode, NTVsetDepthTestEnable, m3gSetCompositingFlag(s, 3, c.boolParam(1)))
M3G_BOOL_OF_SELF(CompositingMode, NTVisDepthTestEnabled, m3gCompositingFlag(s, 3))
M3G_VOID_ON_SELF(CompositingMode, NTVsetDepthOffset, m3gSetDepthOffset(s, c.floatParam(1), c.floatParam(2)))
M3G_FLOAT_OF_SELF(CompositingMode, NTVgetDepthOffsetFactor, m3gDepthOffsetFactor(s))
M3G_FLOAT_OF_SELF(CompositingMode, NTVgetDepthOffsetUnits, m3gDepthOffsetUnits(s))

// PolygonMode.
M3G_SIMPLE_MAKE(PolygonMode, m3gCreatePolygonMode)
M3G_VOID_ON_SELF(PolygonMode, NTVsetCulling, m3gSetCulling(s, c.intParam(1)))
M3G_INT_OF_SELF(PolygonMode, NTVgetCulling, m3gCulling(s))
M3G_VOID_ON_SELF(PolygonMode, NTVsetWinding, m3gSetWinding(s, c.intParam(1)))
M3G_INT_OF_SELF(PolygonMode, NTVgetWinding, m3gWinding(s))
M3G_VOID_ON_SELF(PolygonMode, NTVsetShading, m3gSetShading(s, c.intParam(1)))
M3G_INT_OF_SELF(PolygonMode, NTVgetShading, m3gShading(s))
M3G_VOID_ON_SELF(PolygonMode, NTVsetTwoSidedLightingEnable, m3gSetPolygonFlag(s, 0, c.boolParam(1)))
M3G_BOOL_OF_SELF(PolygonMode, NTVisTwoSidedLightingEnabled, m3gPolygonFlag(s, 0))
M3G_VOID_ON_SELF(PolygonMode, NTVsetLocalCameraLightingEnable, m3gSetPolygonFlag(s, 1, c.boolParam(1)))
M3G_BOOL_OF_SELF(PolygonMode, NTVisLocalCameraLightingEnabled, m3gPolygonFlag(s, 1))
M3G_VOID_ON_SELF(PolygonMode, NTVsetPerspectiveCorrectionEnable, m3gSetPolygonFlag(s, 2, c.boolParam(1)))
M3G_BOOL_OF_SELF(PolygonMode, NTVisPerspectiveCorrectionEnabled, m3gPolygonFlag(s, 2))

// Material.
M3G_SIMPLE_MAKE(Material, m3gCreateMaterial)
M3G_VOID_ON_SELF(Material, NTVsetColor, m3gSetMaterialColor(s, c.intParam(1), c.intParam(2)))
M3G_INT_OF_SELF(Material, NTVgetColor, m3gMaterialColor(s, c.intParam(1)))
M3G_VOID_ON_SELF(Material, NTVsetShininess, m3gSetShininess(s, c.floatParam(1)))
M3G_FLOAT_OF_SELF(Material, NTVgetShininess, m3gShininess(s))
M3G_VOID_ON_SELF(Material, NTVsetVertexColorTrackingEnable, m3gSetVertexColorTracking(s, c.boolParam(1)))
M3G_BOOL_OF_SELF(Material, NTVisVertexColorTrackingEnabled, m3gVertexColorTracking(s))

// Fog.
M3G_SIMPLE_MAKE(Fog, m3gCreateFog)
M3G_VOID_ON_SELF(Fog, NTVsetMode, m3gSetFogMode(s, c.intParam(1)))
M3G_INT_OF_SELF(Fog, NTVgetMode, m3gFogMode(s))
M3G_VOID_ON_SELF(Fog, NTVsetLinear, m3gSetFogLinear(s, c.floatParam(1), c.floatParam(2)))
M3G_FLOAT_OF_SELF(Fog, NTVgetNearDistance, m3gFogNear(s))
M3G_FLOAT_OF_SELF(Fog, NTVgetFarDistance, m3gFogFar(s))
M3G_VOID_ON_SELF(Fog, NTVsetDensity, m3gSetFogDensity(s, c.floatParam(1)))
M3G_FLOAT_OF_SELF(Fog, NTVgetDensity, m3gFogDensity(s))
M3G_VOID_ON_SELF(Fog, NTVsetColor, m3gSetFogColor(s, c.intParam(1)))
M3G_INT_OF_SELF(Fog, NTVgetColor, m3gFogColor(s))

// Texture2D.
M3G_NATIVE(Texture2D, makeI) {
    M3gNativeCall c;
    std::int32_t error = 0;
    quor::m3gReturnNew(c, m3gCreateTexture2D(c.peerParam(1), &error));
}
M3G_DISPOSERS(Texture2D, m3gRelease)
M3G_VOID_ON_SELF(Texture2D, NTVsetImage, m3gSetTextureImage(s, c.peerParam(1)))
M3G_INT_OF_SELF(Texture2D, NTVgetImage, m3gTextureImage(s))
M3G_VOID_ON_SELF(Texture2D, NTVsetFiltering, m3gSetFiltering(s, c.intParam(1), c.intParam(2)))
M3G_INT_OF_SELF(Texture2D, NTVgetLevelFilter, m3gLevelFilter(s))
M3G_INT_OF_SELF(Texture2D, NTVgetImageFilter, m3gImageFilter(s))
M3G_VOID_ON_SELF(Texture2D, NTVsetWrapping, m3gSetWrapping(s, c.intParam(1), c.intParam(2)))
M3G_INT_OF_SELF(Texture2D, NTVgetWrappingS, m3gWrappingS(s))
M3G_INT_OF_SELF(Texture2D, NTVgetWrappingT, m3gWrappingT(s))
M3G_VOID_ON_SELF(Texture2D, NTVsetBlending, m3gSetTextureBlending(s, c.intParam(1)))
M3G_INT_OF_SELF(Texture2D, NTVgetBlending, m3gTextureBlending(s))
M3G_VOID_ON_SELF(Texture2D, NTVsetBlendColor, m3gSetBlendColor(s, c.intParam(1)))
M3G_INT_OF_SELF(Texture2D, NTVgetBlendColor, m3gBlendColor(s))

// Background.
M3G_SIMPLE_MAKE(Background, m3gCreateBackground)
M3G_VOID_ON_SELF(Background, NTVsetColorClearEnable, m3gSetBackgroundClear(s, 0, c.boolParam(1)))
M3G_BOOL_OF_SELF(Background, NTVisColorClearEnabled, m3gBackgroundClear(s, 0))
M3G_VOID_ON_SELF(Background, NTVsetDepthClearEnable, m3gSetBackgroundClear(s, 1, c.boolParam(1)))
M3G_BOOL_OF_SELF(Background, NTVisDepthClearEnabled, m3gBackgroundClear(s, 1))
M3G_VOID_ON_SELF(Background, NTVsetColor, m3gSetBackgroundColor(s, c.intParam(1)))
M3G_INT_OF_SELF(Background, NTVgetColor, m3gBackgroundColor(s))
M3G_VOID_ON_SELF(Background, NTVsetImage, m3gSetBackgroundImage(s, c.peerParam(1)))
M3G_INT_OF_SELF(Background, NTVgetImage, m3gBackgroundImage(s))
M3G_VOID_ON_SELF(Background, NTVsetImageMode, m3gSetBackgroundImageMode(s, c.intParam(1), c.intParam(2)))
M3G_INT_OF_SELF(Background, NTVgetImageModeX, m3gBackgroundImageMode(s, 0))
M3G_INT_OF_SELF(Background, NTVgetImageModeY, m3gBackgroundImageMode(s, 1))
M3G_VOID_ON_SELF(Background, NTVsetCrop,
                 m3gSetBackgroundCrop(s, c.intParam(1), c.intParam(2), c.intParam(3), c.intParam(4)))
M3G_INT_OF_SELF(Background, NTVgetCropX, m3gBackgroundCrop(s, 0))
M3G_INT_OF_SELF(Background, NTVgetCropY, m3gBackgroundCrop(s, 1))
M3G_INT_OF_SELF(Background, NTVgetCropWidth, m3gBackgroundCrop(s, 2))
M3G_INT_OF_SELF(Background, NTVgetCropHeight, m3gBackgroundCrop(s, 3))
