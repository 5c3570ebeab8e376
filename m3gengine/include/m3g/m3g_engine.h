// The M3G engine: scene graph, animation, picking and the loader's object chunks, behind
// opaque 32-bit handles. Every object lives in memory taken from the host's three hooks
// (m3gHostAlloc, m3gHostRealloc, m3gHostFree), which the program linking the engine
// defines. Handles are checked at every call: a stale or forged handle acts as 0 (none),
// so an int that came back from Java can never reach freed memory.
//
// Object3D objects are reference counted: create gives a count of 1, release drops one,
// and at 0 the object drops what it holds and is freed. Object-valued getters lend the
// handle (no count taken); setters take a count on the new object and drop the old one.
// Transform, RayIntersection and loader objects are not counted: destroy frees them.
#pragma once

#include <cstdint>

using M3gHandle = std::uint32_t;

constexpr std::uint32_t kM3gEngineVersion = 0x04010400;

enum M3gError : std::int32_t {
  M3G_NO_ERROR = 0,
  M3G_ILLEGAL_ARGUMENT = 1,
  M3G_NULL_ARGUMENT = 2,
  M3G_INDEX_OUT_OF_RANGE = 3,
  M3G_ILLEGAL_STATE = 4,
  M3G_OUT_OF_MEMORY = 5,
  M3G_ARITHMETIC = 6,
};

// Type tags: the class ids of the Java side, and the uncounted kinds.
enum M3gTag : std::int32_t {
  M3G_TAG_ANIMATION_CONTROLLER = 2,
  M3G_TAG_ANIMATION_TRACK = 3,
  M3G_TAG_APPEARANCE = 4,
  M3G_TAG_BACKGROUND = 5,
  M3G_TAG_CAMERA = 6,
  M3G_TAG_COMPOSITING_MODE = 7,
  M3G_TAG_FOG = 8,
  M3G_TAG_GROUP = 10,
  M3G_TAG_IMAGE2D = 11,
  M3G_TAG_KEYFRAME_SEQUENCE = 12,
  M3G_TAG_LIGHT = 13,
  M3G_TAG_MATERIAL = 14,
  M3G_TAG_MESH = 15,
  M3G_TAG_MORPHING_MESH = 16,
  M3G_TAG_POLYGON_MODE = 19,
  M3G_TAG_SKINNED_MESH = 20,
  M3G_TAG_SPRITE3D = 21,
  M3G_TAG_TEXTURE2D = 22,
  M3G_TAG_TRIANGLE_STRIP_ARRAY = 24,
  M3G_TAG_VERTEX_ARRAY = 25,
  M3G_TAG_VERTEX_BUFFER = 26,
  M3G_TAG_WORLD = 27,
  M3G_TAG_LOADER = 28,
  M3G_TAG_TRANSFORM = 301,
  M3G_TAG_RAY_INTERSECTION = 302,
  M3G_TAG_GRAPHICS3D = 303,
};

// Constants shared with the Java API.
enum M3gConstant : std::int32_t {
  M3G_GENERIC = 48,
  M3G_PARALLEL = 49,
  M3G_PERSPECTIVE = 50,
  M3G_AMBIENT = 128,
  M3G_DIRECTIONAL = 129,
  M3G_OMNI = 130,
  M3G_SPOT = 131,
  M3G_NONE = 144,
  M3G_ORIGIN = 145,
  M3G_X_AXIS = 146,
  M3G_Y_AXIS = 147,
  M3G_Z_AXIS = 148,
  M3G_LINEAR = 176,
  M3G_SLERP = 177,
  M3G_SPLINE = 178,
  M3G_SQUAD = 179,
  M3G_STEP = 180,
  M3G_CONSTANT = 192,
  M3G_LOOP = 193,
  M3G_BORDER = 32,
  M3G_REPEAT = 33,
  M3G_ALPHA = 64,
  M3G_ALPHA_ADD = 65,
  M3G_MODULATE = 66,
  M3G_MODULATE_X2 = 67,
  M3G_REPLACE = 68,
  M3G_FOG_EXPONENTIAL = 80,
  M3G_FOG_LINEAR = 81,
  M3G_IMAGE_ALPHA = 96,
  M3G_IMAGE_LUMINANCE = 97,
  M3G_IMAGE_LUMINANCE_ALPHA = 98,
  M3G_IMAGE_RGB = 99,
  M3G_IMAGE_RGBA = 100,
  M3G_CULL_BACK = 160,
  M3G_CULL_FRONT = 161,
  M3G_CULL_NONE = 162,
  M3G_SHADE_FLAT = 164,
  M3G_SHADE_SMOOTH = 165,
  M3G_WINDING_CCW = 168,
  M3G_WINDING_CW = 169,
  M3G_FILTER_BASE_LEVEL = 208,
  M3G_FILTER_LINEAR = 209,
  M3G_FILTER_NEAREST = 210,
  M3G_FUNC_ADD = 224,
  M3G_FUNC_BLEND = 225,
  M3G_FUNC_DECAL = 226,
  M3G_FUNC_MODULATE = 227,
  M3G_FUNC_REPLACE = 228,
  M3G_WRAP_CLAMP = 240,
  M3G_WRAP_REPEAT = 241,
  M3G_MATERIAL_AMBIENT = 1024,
  M3G_MATERIAL_DIFFUSE = 2048,
  M3G_MATERIAL_EMISSIVE = 4096,
  M3G_MATERIAL_SPECULAR = 8192,
};

// The largest texture side the engine accepts (a power of two).
constexpr std::int32_t kM3gMaxTextureDimension = 256;

enum M3gProperty : std::int32_t {
  M3G_PROP_ALPHA = 256,
  M3G_PROP_AMBIENT_COLOR,
  M3G_PROP_COLOR,
  M3G_PROP_CROP,
  M3G_PROP_DENSITY,
  M3G_PROP_DIFFUSE_COLOR,
  M3G_PROP_EMISSIVE_COLOR,
  M3G_PROP_FAR_DISTANCE,
  M3G_PROP_FIELD_OF_VIEW,
  M3G_PROP_INTENSITY,
  M3G_PROP_MORPH_WEIGHTS,
  M3G_PROP_NEAR_DISTANCE,
  M3G_PROP_ORIENTATION,
  M3G_PROP_PICKABILITY,
  M3G_PROP_SCALE,
  M3G_PROP_SHININESS,
  M3G_PROP_SPECULAR_COLOR,
  M3G_PROP_SPOT_ANGLE,
  M3G_PROP_SPOT_EXPONENT,
  M3G_PROP_TRANSLATION,
  M3G_PROP_VISIBILITY,
};

// The host's memory: alloc gives a zero-filled block or null; the tag names the owner's
// kind and may be ignored. Defined by the program that links the engine.
void* m3gHostAlloc(std::int32_t tag, std::int32_t size);
void* m3gHostRealloc(void* block, std::int32_t size);
void m3gHostFree(void* block);

// Life.
std::uint32_t m3gVersion();
// Forgets every object without freeing it: the host calls it when the memory its hooks
// gave out has gone as a whole (a new VM run with a new heap).
void m3gResetEngine();
std::int32_t m3gTag(M3gHandle object);  // 0 for none
void m3gRetain(M3gHandle object);
void m3gRelease(M3gHandle object);
M3gHandle m3gDuplicate(M3gHandle object);
void m3gDestroy(M3gHandle object);  // uncounted kinds only
std::int32_t m3gLiveObjectCount();

// Object3D.
std::int32_t m3gReferences(M3gHandle object, M3gHandle* out);  // count; out may be null
void m3gSetUserId(M3gHandle object, std::int32_t id);
std::int32_t m3gUserId(M3gHandle object);
M3gHandle m3gFind(M3gHandle object, std::int32_t id);
std::int32_t m3gAddAnimationTrack(M3gHandle object, M3gHandle track);
M3gHandle m3gAnimationTrack(M3gHandle object, std::int32_t index, std::int32_t* error);
void m3gRemoveAnimationTrack(M3gHandle object, M3gHandle track);
std::int32_t m3gAnimationTrackCount(M3gHandle object);
std::int32_t m3gAnimate(M3gHandle object, std::int32_t worldTime, std::int32_t* error);  // validity
std::int32_t m3gUserParameterCount(M3gHandle object);
// Entry index of the list: its ID, byte length and bytes (lent); false when out of range.
bool m3gUserParameter(M3gHandle object, std::int32_t index, std::int32_t* id, std::int32_t* length,
                      const std::uint8_t** bytes);

// Transform: 16 floats in row-major order.
M3gHandle m3gCreateTransform();
void m3gTransformSetIdentity(M3gHandle t);
std::int32_t m3gTransformCopy(M3gHandle t, M3gHandle from);
void m3gTransformSet(M3gHandle t, const float* matrix);  // null leaves it unchanged
void m3gTransformGet(M3gHandle t, float* matrix);
std::int32_t m3gTransformInvert(M3gHandle t);
void m3gTransformTranspose(M3gHandle t);
void m3gTransformPostMultiply(M3gHandle t, M3gHandle other);
void m3gTransformPostScale(M3gHandle t, float sx, float sy, float sz);
std::int32_t m3gTransformPostRotate(M3gHandle t, float angle, float ax, float ay, float az);
std::int32_t m3gTransformPostRotateQuat(M3gHandle t, float qx, float qy, float qz, float qw);
void m3gTransformPostTranslate(M3gHandle t, float tx, float ty, float tz);
// Transforms the positions of a VertexArray into 4 floats each, w 1 or 0 for 3-component
// arrays (w ignored for 4-component ones); out holds n floats.
std::int32_t m3gTransformVertexArray(M3gHandle t, M3gHandle vertexArray, float* out, std::int32_t n, bool w);
void m3gTransformVectors(M3gHandle t, float* vectors, std::int32_t count);

// Transformable (Node kinds and Texture2D).
std::int32_t m3gSetOrientation(M3gHandle o, float angle, float ax, float ay, float az);
std::int32_t m3gPreRotate(M3gHandle o, float angle, float ax, float ay, float az);
std::int32_t m3gPostRotate(M3gHandle o, float angle, float ax, float ay, float az);
void m3gGetOrientation(M3gHandle o, float* angleAxis);
void m3gSetScale(M3gHandle o, float sx, float sy, float sz);
void m3gScale(M3gHandle o, float sx, float sy, float sz);
void m3gGetScale(M3gHandle o, float* xyz);
void m3gSetTranslation(M3gHandle o, float tx, float ty, float tz);
void m3gTranslate(M3gHandle o, float tx, float ty, float tz);
void m3gGetTranslation(M3gHandle o, float* xyz);
void m3gSetTransform(M3gHandle o, M3gHandle transform);  // 0: identity
void m3gGetTransform(M3gHandle o, M3gHandle transform);
void m3gGetCompositeTransform(M3gHandle o, M3gHandle transform);

// Node.
void m3gSetRenderingEnable(M3gHandle node, bool enable);
bool m3gIsRenderingEnabled(M3gHandle node);
void m3gSetPickingEnable(M3gHandle node, bool enable);
bool m3gIsPickingEnabled(M3gHandle node);
void m3gSetScope(M3gHandle node, std::int32_t scope);
std::int32_t m3gScope(M3gHandle node);
void m3gSetAlphaFactor(M3gHandle node, float alpha);
float m3gAlphaFactor(M3gHandle node);
M3gHandle m3gParent(M3gHandle node);
std::int32_t m3gAlign(M3gHandle node, M3gHandle reference);
bool m3gTransformTo(M3gHandle node, M3gHandle target, M3gHandle out, std::int32_t* error);
std::int32_t m3gSetAlignment(M3gHandle node, M3gHandle zRef, std::int32_t zTarget, M3gHandle yRef,
                             std::int32_t yTarget);
M3gHandle m3gAlignmentReference(M3gHandle node, std::int32_t axis, std::int32_t* error);
std::int32_t m3gAlignmentTarget(M3gHandle node, std::int32_t axis, std::int32_t* error);

// Group and World.
M3gHandle m3gCreateGroup();
M3gHandle m3gCreateWorld();
std::int32_t m3gAddChild(M3gHandle group, M3gHandle child);
std::int32_t m3gRemoveChild(M3gHandle group, M3gHandle child);
std::int32_t m3gChildCount(M3gHandle group);
M3gHandle m3gChild(M3gHandle group, std::int32_t index, std::int32_t* error);
bool m3gPickRay(M3gHandle group, std::int32_t scope, const float* origin, const float* direction,
                M3gHandle rayIntersection, std::int32_t* error);
bool m3gPickCamera(M3gHandle group, std::int32_t scope, float x, float y, M3gHandle camera, M3gHandle rayIntersection,
                   std::int32_t* error);
void m3gSetBackground(M3gHandle world, M3gHandle background);
M3gHandle m3gBackground(M3gHandle world);
void m3gSetActiveCamera(M3gHandle world, M3gHandle camera);
M3gHandle m3gActiveCamera(M3gHandle world);

// RayIntersection.
M3gHandle m3gCreateRayIntersection();
M3gHandle m3gIntersected(M3gHandle ri);
void m3gRay(M3gHandle ri, float* ray6);
float m3gDistance(M3gHandle ri);
std::int32_t m3gSubmeshIndex(M3gHandle ri);
float m3gTextureS(M3gHandle ri, std::int32_t unit, std::int32_t* error);
float m3gTextureT(M3gHandle ri, std::int32_t unit, std::int32_t* error);
float m3gNormal(M3gHandle ri, std::int32_t axis);  // 0, 1, 2

// Animation.
M3gHandle m3gCreateAnimationController();
std::int32_t m3gSetActiveInterval(M3gHandle c, std::int32_t start, std::int32_t end);
std::int32_t m3gActiveIntervalStart(M3gHandle c);
std::int32_t m3gActiveIntervalEnd(M3gHandle c);
void m3gSetSpeed(M3gHandle c, float speed, std::int32_t worldTime);
float m3gSpeed(M3gHandle c);
void m3gSetPosition(M3gHandle c, float sequenceTime, std::int32_t worldTime);
float m3gPosition(M3gHandle c, std::int32_t worldTime);
std::int32_t m3gSetWeight(M3gHandle c, float weight);
float m3gWeight(M3gHandle c);
std::int32_t m3gRefWorldTime(M3gHandle c);

M3gHandle m3gCreateAnimationTrack(M3gHandle sequence, std::int32_t property, std::int32_t* error);
void m3gSetController(M3gHandle track, M3gHandle controller);
M3gHandle m3gController(M3gHandle track);
M3gHandle m3gKeyframeSequence(M3gHandle track);
std::int32_t m3gTargetProperty(M3gHandle track);

M3gHandle m3gCreateKeyframeSequence(std::int32_t keyframes, std::int32_t components, std::int32_t interpolation,
                                    std::int32_t* error);
std::int32_t m3gSetKeyframe(M3gHandle s, std::int32_t index, std::int32_t time, const float* value);
std::int32_t m3gKeyframe(M3gHandle s, std::int32_t index, float* value, std::int32_t* error);  // time
std::int32_t m3gSetValidRange(M3gHandle s, std::int32_t first, std::int32_t last);
std::int32_t m3gValidRangeFirst(M3gHandle s);
std::int32_t m3gValidRangeLast(M3gHandle s);
std::int32_t m3gSetDuration(M3gHandle s, std::int32_t duration);
std::int32_t m3gDuration(M3gHandle s);
std::int32_t m3gSetRepeatMode(M3gHandle s, std::int32_t mode);
std::int32_t m3gRepeatMode(M3gHandle s);
std::int32_t m3gComponentCount(M3gHandle s);
std::int32_t m3gInterpolationType(M3gHandle s);
std::int32_t m3gKeyframeCount(M3gHandle s);
// The sequence's value at a sequence time, into components floats.
std::int32_t m3gSampleKeyframes(M3gHandle s, float sequenceTime, float* value);

// Camera and Light.
M3gHandle m3gCreateCamera();
std::int32_t m3gSetParallel(M3gHandle camera, float height, float aspect, float near, float far);
std::int32_t m3gSetPerspective(M3gHandle camera, float fovy, float aspect, float near, float far);
std::int32_t m3gSetGeneric(M3gHandle camera, M3gHandle transform);
std::int32_t m3gProjection(M3gHandle camera, M3gHandle transform, std::int32_t* error);  // type
std::int32_t m3gProjectionParameters(M3gHandle camera, float* params4);                  // type

M3gHandle m3gCreateLight();
std::int32_t m3gSetLightMode(M3gHandle light, std::int32_t mode);
std::int32_t m3gLightMode(M3gHandle light);
void m3gSetIntensity(M3gHandle light, float intensity);
float m3gIntensity(M3gHandle light);
void m3gSetLightColor(M3gHandle light, std::int32_t rgb);
std::int32_t m3gLightColor(M3gHandle light);
std::int32_t m3gSetSpotAngle(M3gHandle light, float angle);
float m3gSpotAngle(M3gHandle light);
std::int32_t m3gSetSpotExponent(M3gHandle light, float exponent);
float m3gSpotExponent(M3gHandle light);
std::int32_t m3gSetAttenuation(M3gHandle light, float constant, float linear, float quadratic);
float m3gAttenuation(M3gHandle light, std::int32_t which);  // 0 constant, 1 linear, 2 quadratic

// Geometry. Vertex values cross as the array's own component size: bytes or shorts.
M3gHandle m3gCreateVertexArray(std::int32_t vertices, std::int32_t components, std::int32_t size, std::int32_t* error);
std::int32_t m3gVertexArraySet(M3gHandle va, std::int32_t first, std::int32_t count, const void* values,
                               std::int32_t byteCount);
std::int32_t m3gVertexArrayGet(M3gHandle va, std::int32_t first, std::int32_t count, void* values,
                               std::int32_t byteCount);
std::int32_t m3gVertexCount(M3gHandle va);
std::int32_t m3gVertexComponentCount(M3gHandle va);
std::int32_t m3gVertexComponentSize(M3gHandle va);
M3gHandle m3gCreateVertexBuffer();
std::int32_t m3gVertexBufferVertexCount(M3gHandle vb);
std::int32_t m3gSetPositions(M3gHandle vb, M3gHandle va, float scale, const float* bias3);
std::int32_t m3gSetTexCoords(M3gHandle vb, std::int32_t unit, M3gHandle va, float scale, const float* bias3);
std::int32_t m3gSetNormals(M3gHandle vb, M3gHandle va);
std::int32_t m3gSetColors(M3gHandle vb, M3gHandle va);
// The linked array; scaleBias (or null) receives the scale and then the three bias values.
M3gHandle m3gPositions(M3gHandle vb, float* scaleBias4);
M3gHandle m3gTexCoords(M3gHandle vb, std::int32_t unit, float* scaleBias4, std::int32_t* error);
M3gHandle m3gNormals(M3gHandle vb);
M3gHandle m3gColors(M3gHandle vb);
void m3gSetDefaultColor(M3gHandle vb, std::int32_t argb);
std::int32_t m3gDefaultColor(M3gHandle vb);
M3gHandle m3gCreateTriangleStrips(const std::int32_t* indices, std::int32_t indexCount, std::int32_t firstIndex,
                                  const std::int32_t* lengths, std::int32_t stripCount, std::int32_t* error);
std::int32_t m3gIndexCount(M3gHandle ib);
// Up to capacity indices of the index buffer into out.
void m3gIndices(M3gHandle ib, std::int32_t* out, std::int32_t capacity);
// A null element of appearances (or a null list) leaves that submesh without appearance.
M3gHandle m3gCreateMesh(M3gHandle vertexBuffer, const M3gHandle* indexBuffers, const M3gHandle* appearances,
                        std::int32_t submeshes, std::int32_t* error);
std::int32_t m3gSetMeshAppearance(M3gHandle mesh, std::int32_t index, M3gHandle appearance);
M3gHandle m3gMeshAppearance(M3gHandle mesh, std::int32_t index, std::int32_t* error);
M3gHandle m3gMeshIndexBuffer(M3gHandle mesh, std::int32_t index, std::int32_t* error);
M3gHandle m3gMeshVertexBuffer(M3gHandle mesh);
std::int32_t m3gSubmeshCount(M3gHandle mesh);
M3gHandle m3gCreateMorphingMesh(M3gHandle base, const M3gHandle* targets, const M3gHandle* indexBuffers,
                                const M3gHandle* appearances, std::int32_t submeshes, std::int32_t targetCount,
                                std::int32_t* error);
M3gHandle m3gMorphTarget(M3gHandle mesh, std::int32_t index, std::int32_t* error);
std::int32_t m3gMorphTargetCount(M3gHandle mesh);
// Sets the first count weights (the rest become 0).
std::int32_t m3gSetWeights(M3gHandle mesh, const float* weights, std::int32_t count);
void m3gWeights(M3gHandle mesh, float* out);  // morph-target-count floats
M3gHandle m3gCreateSkinnedMesh(M3gHandle vertexBuffer, const M3gHandle* indexBuffers, const M3gHandle* appearances,
                               M3gHandle skeleton, std::int32_t submeshes, std::int32_t* error);
M3gHandle m3gSkeleton(M3gHandle mesh);
std::int32_t m3gAddTransform(M3gHandle mesh, M3gHandle bone, std::int32_t weight, std::int32_t firstVertex,
                             std::int32_t vertexCount);
std::int32_t m3gBoneTransform(M3gHandle mesh, M3gHandle bone, M3gHandle transform);
// The vertices a bone affects and their normalised weights; the buffers (or null) hold
// at least the answer's count.
std::int32_t m3gBoneVertices(M3gHandle mesh, M3gHandle bone, std::int32_t* indices, float* weights,
                             std::int32_t* error);
M3gHandle m3gCreateSprite3D(bool scaled, M3gHandle image, M3gHandle appearance, std::int32_t* error);
bool m3gIsScaled(M3gHandle sprite);
std::int32_t m3gSetSpriteAppearance(M3gHandle sprite, M3gHandle appearance);
M3gHandle m3gSpriteAppearance(M3gHandle sprite);
std::int32_t m3gSetSpriteImage(M3gHandle sprite, M3gHandle image);
M3gHandle m3gSpriteImage(M3gHandle sprite);
std::int32_t m3gSetSpriteCrop(M3gHandle sprite, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height);
std::int32_t m3gSpriteCrop(M3gHandle sprite, std::int32_t which);  // 0 x, 1 y, 2 width, 3 height

// Images: pixels in the format's bytes (1 to 4 a pixel), rows packed.
std::int32_t m3gImageBytesPerPixel(std::int32_t format);  // 0 for no format
M3gHandle m3gCreateImage2D(std::int32_t format, std::int32_t width, std::int32_t height, const std::uint8_t* pixels,
                           std::int32_t* error);
// Palettised: one index byte a pixel into palette entries of the format's bytes.
M3gHandle m3gCreatePalettedImage2D(std::int32_t format, std::int32_t width, std::int32_t height,
                                   const std::uint8_t* indices, const std::uint8_t* palette, std::int32_t paletteBytes,
                                   std::int32_t* error);
M3gHandle m3gCreateMutableImage2D(std::int32_t format, std::int32_t width, std::int32_t height, std::int32_t* error);
std::int32_t m3gImageSet(M3gHandle image, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         const std::uint8_t* pixels);
bool m3gImageIsMutable(M3gHandle image);
std::int32_t m3gImageFormat(M3gHandle image);
std::int32_t m3gImageWidth(M3gHandle image);
std::int32_t m3gImageHeight(M3gHandle image);
const std::uint8_t* m3gImagePixels(M3gHandle image);  // lent

// Appearance and rendering state. Setters answer an error code and keep the old value
// when they refuse; linked objects of the wrong kind are refused.
M3gHandle m3gCreateAppearance();
std::int32_t m3gSetLayer(M3gHandle a, std::int32_t layer);
std::int32_t m3gLayer(M3gHandle a);
std::int32_t m3gSetFog(M3gHandle a, M3gHandle fog);
M3gHandle m3gFog(M3gHandle a);
std::int32_t m3gSetPolygonMode(M3gHandle a, M3gHandle mode);
M3gHandle m3gPolygonMode(M3gHandle a);
std::int32_t m3gSetCompositingMode(M3gHandle a, M3gHandle mode);
M3gHandle m3gCompositingMode(M3gHandle a);
std::int32_t m3gSetTexture(M3gHandle a, std::int32_t unit, M3gHandle texture);
M3gHandle m3gTexture(M3gHandle a, std::int32_t unit, std::int32_t* error);
std::int32_t m3gSetMaterial(M3gHandle a, M3gHandle material);
M3gHandle m3gMaterial(M3gHandle a);

M3gHandle m3gCreateCompositingMode();
std::int32_t m3gSetBlending(M3gHandle c, std::int32_t mode);
std::int32_t m3gBlending(M3gHandle c);
std::int32_t m3gSetAlphaThreshold(M3gHandle c, float threshold);
float m3gAlphaThreshold(M3gHandle c);
// Which: 0 alpha write, 1 colour write, 2 depth write, 3 depth test.
void m3gSetCompositingFlag(M3gHandle c, std::int32_t which, bool enable);
bool m3gCompositingFlag(M3gHandle c, std::int32_t which);
void m3gSetDepthOffset(M3gHandle c, float factor, float units);
float m3gDepthOffsetFactor(M3gHandle c);
float m3gDepthOffsetUnits(M3gHandle c);

M3gHandle m3gCreatePolygonMode();
std::int32_t m3gSetCulling(M3gHandle p, std::int32_t mode);
std::int32_t m3gCulling(M3gHandle p);
std::int32_t m3gSetWinding(M3gHandle p, std::int32_t mode);
std::int32_t m3gWinding(M3gHandle p);
std::int32_t m3gSetShading(M3gHandle p, std::int32_t mode);
std::int32_t m3gShading(M3gHandle p);
// Which: 0 two-sided lighting, 1 local camera lighting, 2 perspective correction.
void m3gSetPolygonFlag(M3gHandle p, std::int32_t which, bool enable);
bool m3gPolygonFlag(M3gHandle p, std::int32_t which);

M3gHandle m3gCreateMaterial();
std::int32_t m3gSetMaterialColor(M3gHandle m, std::int32_t targets, std::int32_t argb);  // targets: a mask
std::int32_t m3gMaterialColor(M3gHandle m, std::int32_t target);
std::int32_t m3gSetShininess(M3gHandle m, float shininess);
float m3gShininess(M3gHandle m);
void m3gSetVertexColorTracking(M3gHandle m, bool enable);
bool m3gVertexColorTracking(M3gHandle m);

M3gHandle m3gCreateFog();
std::int32_t m3gSetFogMode(M3gHandle f, std::int32_t mode);
std::int32_t m3gFogMode(M3gHandle f);
void m3gSetFogLinear(M3gHandle f, float nearDistance, float farDistance);
float m3gFogNear(M3gHandle f);
float m3gFogFar(M3gHandle f);
std::int32_t m3gSetFogDensity(M3gHandle f, float density);
float m3gFogDensity(M3gHandle f);
void m3gSetFogColor(M3gHandle f, std::int32_t rgb);
std::int32_t m3gFogColor(M3gHandle f);

M3gHandle m3gCreateTexture2D(M3gHandle image, std::int32_t* error);
std::int32_t m3gSetTextureImage(M3gHandle t, M3gHandle image);
M3gHandle m3gTextureImage(M3gHandle t);
std::int32_t m3gSetFiltering(M3gHandle t, std::int32_t levelFilter, std::int32_t imageFilter);
std::int32_t m3gLevelFilter(M3gHandle t);
std::int32_t m3gImageFilter(M3gHandle t);
std::int32_t m3gSetWrapping(M3gHandle t, std::int32_t s, std::int32_t tMode);
std::int32_t m3gWrappingS(M3gHandle t);
std::int32_t m3gWrappingT(M3gHandle t);
std::int32_t m3gSetTextureBlending(M3gHandle t, std::int32_t function);
std::int32_t m3gTextureBlending(M3gHandle t);
void m3gSetBlendColor(M3gHandle t, std::int32_t rgb);
std::int32_t m3gBlendColor(M3gHandle t);

M3gHandle m3gCreateBackground();
// Which: 0 colour clear, 1 depth clear.
void m3gSetBackgroundClear(M3gHandle b, std::int32_t which, bool enable);
bool m3gBackgroundClear(M3gHandle b, std::int32_t which);
void m3gSetBackgroundColor(M3gHandle b, std::int32_t argb);
std::int32_t m3gBackgroundColor(M3gHandle b);
// The image must be RGB or RGBA; setting one sets the crop to the whole image.
std::int32_t m3gSetBackgroundImage(M3gHandle b, M3gHandle image);
M3gHandle m3gBackgroundImage(M3gHandle b);
std::int32_t m3gSetBackgroundImageMode(M3gHandle b, std::int32_t modeX, std::int32_t modeY);
std::int32_t m3gBackgroundImageMode(M3gHandle b, std::int32_t axis);  // 0 x, 1 y
std::int32_t m3gSetBackgroundCrop(M3gHandle b, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
std::int32_t m3gBackgroundCrop(M3gHandle b, std::int32_t which);  // 0 x, 1 y, 2 width, 3 height

// Loader: object chunks of an M3G file (object type byte, length, data) are fed one at a
// time, each followed by a 4-byte trailer word; objects refer back by index (1 is the
// file's header object, external references and images count in the order added).
M3gHandle m3gCreateLoader();
std::int32_t m3gLoaderSetFileType(M3gHandle loader, std::int32_t type);
bool m3gLoaderFeed(M3gHandle loader, const std::uint8_t* chunk, std::int32_t length);
std::int32_t m3gLoaderError(M3gHandle loader);
std::int32_t m3gLoaderObjectCount(M3gHandle loader);
std::int32_t m3gLoaderAddExternal(M3gHandle loader, M3gHandle object);
// The objects no other loaded object refers to, as a list from m3gHostAlloc that the
// caller frees with m3gHostFree; null when there are none or on an error.
M3gHandle* m3gLoaderRoots(M3gHandle loader, std::int32_t* count);
// The same among a given list of objects (each must be a live Object3D): those no other
// listed object refers to. Null with error M3G_ILLEGAL_ARGUMENT for a bad list.
M3gHandle* m3gRootsAmong(M3gHandle loader, const M3gHandle* objects, std::int32_t objectCount, std::int32_t* count);
// Feeds a whole section of object chunks, each followed by trailer bytes: the listed
// externals must be the loader's first objects, in order. Answers the list of all the
// objects the loader then holds (as m3gLoaderRoots does), or null.
M3gHandle* m3gLoaderParseSection(M3gHandle loader, const std::uint8_t* data, std::int32_t length,
                                 const M3gHandle* externals, std::int32_t externalCount, std::int32_t* count);

// Graphics3D (uncounted): renders into a target through Mesa's software OpenGL. A target
// is either pixels the caller owns (0xAARRGGBB words, rows top first, width words a row),
// drawn on in place, or an RGB or RGBA Image2D, copied in at bind and back at release.
// Clear and render answer M3G_ILLEGAL_STATE while nothing is bound.
M3gHandle m3gCreateGraphics3D();
std::int32_t m3gBindTarget(M3gHandle g, std::uint32_t* argb, std::int32_t width, std::int32_t height,
                           std::int32_t clipX, std::int32_t clipY, std::int32_t clipWidth, std::int32_t clipHeight,
                           bool depthBuffer, std::int32_t hints);
std::int32_t m3gBindImage(M3gHandle g, M3gHandle image, bool depthBuffer, std::int32_t hints);
void m3gReleaseTarget(M3gHandle g);
bool m3gIsBound(M3gHandle g);
// The bound words (null when nothing or an image is bound) and the clip in xywh.
std::uint32_t* m3gTargetClip(M3gHandle g, std::int32_t* clip4);
// The viewport in target pixels, x and y from the top left.
void m3gSetViewport(M3gHandle g, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
void m3gSetDepthRange(M3gHandle g, float nearValue, float farValue);
float m3gDepthRangeNear(M3gHandle g);
float m3gDepthRangeFar(M3gHandle g);
bool m3gIsDepthBufferEnabled(M3gHandle g);
std::int32_t m3gHints(M3gHandle g);
// Clears the viewport with the background's colour and depth (0: black and far depth).
std::int32_t m3gClear(M3gHandle g, M3gHandle background);
// The camera and the lights, each with its transform to world space (0: identity).
void m3gSetCamera(M3gHandle g, M3gHandle camera, M3gHandle transform);
M3gHandle m3gCamera(M3gHandle g, M3gHandle transformOut);
std::int32_t m3gAddLight(M3gHandle g, M3gHandle light, M3gHandle transform, std::int32_t* error);
std::int32_t m3gSetLight(M3gHandle g, std::int32_t index, M3gHandle light, M3gHandle transform);
void m3gResetLights(M3gHandle g);
std::int32_t m3gLightCount(M3gHandle g);
M3gHandle m3gGetLight(M3gHandle g, std::int32_t index, M3gHandle transformOut, std::int32_t* error);
// Immediate mode: one submesh with its model-to-world transform (0: identity); the
// camera's and the lights' scopes are matched against scope.
std::int32_t m3gRenderSubmesh(M3gHandle g, M3gHandle vertexBuffer, M3gHandle indexBuffer, M3gHandle appearance,
                              M3gHandle transform, std::int32_t scope);
// Retained mode: clears with the world's background and draws the world through its
// active camera (which must be in the world) with the lights found in it.
std::int32_t m3gRenderWorld(M3gHandle g, M3gHandle world);
// A node and what lies below it, placed by transform (0: identity) instead of the node's
// own, with the camera and lights set on the Graphics3D.
std::int32_t m3gRenderNode(M3gHandle g, M3gHandle node, M3gHandle transform);
// The engine's capabilities.
struct M3gEngineProperties {
  bool antialiasing, trueColor, dithering, mipmapping, perspectiveCorrection, localCameraLighting;
  std::int32_t maxLights, maxViewportDimension, maxViewportWidth, maxViewportHeight, maxTextureDimension,
      maxSpriteCropDimension, maxTransformsPerVertex, textureUnits;
};
void m3gProperties(M3gEngineProperties* out);
