/* Exported functions of the lumi3d engine library (both builds).
 * Functions marked "OpenGL build only" are absent from the software build.
 *
 * lumi3d_v3_rgb555.so (software RGB555 rasteriser) exports 99 functions,
 * lumi3d_v4_rgb555.so (OpenGL over OSMesa) 112, l3d_start and l3d_end among them; version
 * scripts export exactly those names. The main program never links a build: it loads one
 * with dlopen and binds the exports by name, takes the types and the LUMI3D_*_SIZE values
 * from here and allocates each engine object itself. The library owns no memory: inner
 * blocks come from the caller's Lumi3DAllocator, data through Lumi3DInputStream, and the
 * loaders check every count, size and bit width. The OpenGL build resolves every GL entry
 * through OSMesaGetProcAddress, so it never touches the program's GLES or EGL; call
 * l3d_start before any Render call there. Every function is sound for any int argument:
 * the core wraps explicitly (fixed_math.h), the back ends compute in wider types and hold
 * results to range. */
#ifndef LUMI3D_API_H
#define LUMI3D_API_H

#include "lumi3d_types.h"

#ifndef LUMI3D_API
#define LUMI3D_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Util3D */
LUMI3D_API uint32_t Util3D_iSqrt(uint32_t n);
LUMI3D_API int32_t Util3D_sin12(int32_t angle);
LUMI3D_API int32_t Util3D_cos12(int32_t angle);
LUMI3D_API void Util3D_getUnitVector12(const Vec3i* in, Vec3i* out);
LUMI3D_API void Util3D_getRotateX(int32_t angle, Atrans3i* out);
LUMI3D_API void Util3D_getRotateY(int32_t angle, Atrans3i* out);
LUMI3D_API void Util3D_getRotateZ(int32_t angle, Atrans3i* out);
LUMI3D_API void Util3D_getRotateV(const Vec3i* axis, int32_t angle, Atrans3i* out);
LUMI3D_API void Util3D_getViewTrans(const Vec3i* position, const Vec3i* look, const Vec3i* up, Atrans3i* out);
LUMI3D_API void Util3D_getUnitTrans(const Atrans3i* src, Atrans3i* dst);
LUMI3D_API int32_t Util3D_getVersion(void);
LUMI3D_API int32_t Util3D_getBuildNo(void); /* OpenGL build only */

/* Vec3i */
LUMI3D_API int32_t Vec3i_dot(const Vec3i* a, const Vec3i* b);
LUMI3D_API void Vec3i_cross(Vec3i* a, const Vec3i* b);
LUMI3D_API void Vec3i_cross2(Vec3i* out, const Vec3i* a, const Vec3i* b);
LUMI3D_API void Vec3i_normalize12(Vec3i* out, const Vec3i* in);

/* Atrans3i */
LUMI3D_API void Atrans3i_set(Atrans3i* m, int32_t m00, int32_t m01, int32_t m02, int32_t m03, int32_t m10, int32_t m11,
                             int32_t m12, int32_t m13, int32_t m20, int32_t m21, int32_t m22, int32_t m23);
LUMI3D_API void Atrans3i_setIdentity(Atrans3i* m);
LUMI3D_API void Atrans3i_transPoint(const Atrans3i* m, const Vec3i* in, Vec3i* out);
LUMI3D_API void Atrans3i_multiply(Atrans3i* a, const Atrans3i* b);
LUMI3D_API void Atrans3i_multiply2(Atrans3i* dst, const Atrans3i* a, const Atrans3i* b);
LUMI3D_API void Atrans3i_setRotateX(Atrans3i* m, int32_t angle);
LUMI3D_API void Atrans3i_setRotateY(Atrans3i* m, int32_t angle);
LUMI3D_API void Atrans3i_setRotateZ(Atrans3i* m, int32_t angle);
LUMI3D_API void Atrans3i_setRotateV(Atrans3i* m, const Vec3i* axis, int32_t angle);
LUMI3D_API void Atrans3i_setViewTrans(Atrans3i* m, const Vec3i* position, const Vec3i* look, const Vec3i* up);
LUMI3D_API void Atrans3i_normalize(Atrans3i* dst, const Atrans3i* src);

/* Atrans3iArray */
LUMI3D_API void Atrans3iArray_initialize(Atrans3iArray* list);
LUMI3D_API void Atrans3iArray_finalize(Atrans3iArray* list);
LUMI3D_API bool Atrans3iArray_set(Atrans3iArray* list, Atrans3i* transforms, int32_t count);
LUMI3D_API bool Atrans3iArray_isLocked(const void* object);

/* ActTable */
LUMI3D_API void ActTable_initialize(ActTable* table, Lumi3DAllocator* allocator);
LUMI3D_API void ActTable_finalize(ActTable* table);
LUMI3D_API bool ActTable_loadMtraData(ActTable* table, Lumi3DInputStream* stream);
LUMI3D_API bool ActTable_isLocked(const void* object);
LUMI3D_API int32_t ActTable_getNumActions(const ActTable* table);
LUMI3D_API int32_t ActTable_getNumAction(const ActTable* table);
LUMI3D_API int32_t ActTable_getNumFrames(const ActTable* table, int32_t action);
LUMI3D_API int32_t ActTable_getMaxFrame(const ActTable* table, int32_t action);
LUMI3D_API void ActTable_setFigure(ActTable* table, Figure* figure);
LUMI3D_API void ActTable_figPosture(ActTable* table, int32_t action, int32_t frame);
LUMI3D_API uint32_t ActTable_getPattern(const ActTable* table, int32_t action, int32_t frame); /* OpenGL only */
LUMI3D_API void ActTable_getBone(const ActTable* table, int32_t action, int32_t bone, int32_t frame,
                                 Atrans3i* out); /* OpenGL build only */

/* Figure */
LUMI3D_API bool Figure_initialize(Figure* figure, Lumi3DAllocator* allocator);
LUMI3D_API void Figure_finalize(Figure* figure);
LUMI3D_API bool Figure_loadMbacData(Figure* figure, Lumi3DInputStream* stream);
LUMI3D_API bool Figure_isLocked(const void* object);
LUMI3D_API int32_t Figure_getNumPatterns(const Figure* figure);
LUMI3D_API void Figure_setPattern(Figure* figure, uint32_t mask);
LUMI3D_API uint32_t Figure_getPattern(const Figure* figure);
LUMI3D_API void Figure_setPosture(Figure* figure, const ActTable* table, int32_t action, int32_t frame);
LUMI3D_API int32_t Figure_getNumBones(const Figure* figure);                       /* OpenGL build only */
LUMI3D_API void Figure_getBone(const Figure* figure, int32_t bone, Atrans3i* out); /* OpenGL build only */
LUMI3D_API void Figure_setBone(Figure* figure, int32_t bone, const Atrans3i* t);   /* OpenGL build only */
LUMI3D_API void Figure_resetBone(Figure* figure, int32_t bone);                    /* OpenGL build only */

/* Texture */
LUMI3D_API void Texture_initialize(Texture* texture, Lumi3DAllocator* allocator);
LUMI3D_API void Texture_finalize(Texture* texture);
LUMI3D_API bool Texture_loadBmpData(Texture* texture, Lumi3DInputStream* stream, int32_t kind);
LUMI3D_API bool Texture_isLocked(const void* object);
LUMI3D_API bool Texture_isSphereTexture(const Texture* texture);
LUMI3D_API void Texture_setNormalShader(Texture* texture);
LUMI3D_API void Texture_setToonShader(Texture* texture, int32_t threshold, int32_t high, int32_t low);

/* Render: state */
LUMI3D_API void Render_initialize(Render* render, Lumi3DAllocator* allocator);
LUMI3D_API void Render_finalize(Render* render);
LUMI3D_API void Render_setSuspend(Render* render, void* suspend); /* OpenGL build only */
LUMI3D_API void Render_setVram(Render* render, int32_t width, int32_t height, int32_t pitch, uint16_t* pixels);
LUMI3D_API void Render_changeVram(Render* render, uint16_t* pixels); /* OpenGL build only */
LUMI3D_API bool Render_setTargetTexture(Render* render, Texture* texture);
LUMI3D_API void Render_setClipRect(Render* render, int32_t left, int32_t top, int32_t right, int32_t bottom);
LUMI3D_API void Render_setViewTrans(Render* render, const Atrans3i* view);
LUMI3D_API void Render_setViewTransArray(Render* render, Atrans3iArray* array);
LUMI3D_API void Render_setViewTransIndex(Render* render, int32_t index);
LUMI3D_API void Render_setScreenCenter(Render* render, int32_t x, int32_t y);
LUMI3D_API void Render_setPerspectiveFov(Render* render, int32_t nearZ, int32_t farZ, int32_t fov);
LUMI3D_API void Render_setPerspectiveW(Render* render, int32_t nearZ, int32_t farZ, int32_t width);
LUMI3D_API void Render_setPerspectiveWH(Render* render, int32_t nearZ, int32_t farZ, int32_t width, int32_t height);
LUMI3D_API void Render_setOrthographicScale(Render* render, int32_t scaleX, int32_t scaleY);
LUMI3D_API void Render_setOrthographicW(Render* render, int32_t width);
LUMI3D_API void Render_setOrthographicWH(Render* render, int32_t width, int32_t height);
LUMI3D_API void Render_setAttribute(Render* render, int32_t bits);
LUMI3D_API int32_t Render_getAttribute(const Render* render);
LUMI3D_API void Render_setAmbientLight(Render* render, int32_t level);
LUMI3D_API void Render_setDirectionLight(Render* render, const Vec3i* direction, int32_t intensity);
LUMI3D_API void Render_setToonParam(Render* render, int32_t threshold, int32_t high, int32_t low);
LUMI3D_API bool Render_setTexture(Render* render, Texture* texture);
/* array: a count followed by that many texture pointers */
typedef struct RenderTextureArray {
  int32_t count;
  Texture* textures[1];
} RenderTextureArray;
LUMI3D_API bool Render_setTextureArray(Render* render, const RenderTextureArray* array);
LUMI3D_API bool Render_setSphereTexture(Render* render, Texture* texture);
LUMI3D_API void Render_setTextureIndex(Render* render, int32_t index);

/* Render: drawing */
typedef struct RenderIntArray {
  int32_t count;
  const int32_t* values;
} RenderIntArray;
LUMI3D_API bool Render_drawFigure(Render* render, Figure* figure);
LUMI3D_API bool Render_drawPrimitive(Render* render, uint32_t command, const RenderIntArray* vertices,
                                     const RenderIntArray* normals, const RenderIntArray* texCoords,
                                     const RenderIntArray* colors);
LUMI3D_API bool Render_drawPrimitive_(Render* render, uint32_t typeWord, uint32_t countWord,
                                      const RenderIntArray* vertices, const RenderIntArray* normals,
                                      const RenderIntArray* texCoords, const RenderIntArray* colors);
LUMI3D_API int32_t Render_beginPrimitive(Render* render, uint32_t word);
LUMI3D_API void Render_setNormal(Render* render, int32_t x, int32_t y, int32_t z);
LUMI3D_API void Render_setTexCoord(Render* render, int32_t u, int32_t v);
LUMI3D_API void Render_setColor(Render* render, int32_t r, int32_t g, int32_t b);
LUMI3D_API void Render_setPointSpriteParam(Render* render, int32_t p0, int32_t p1, int32_t p2, int32_t p3, int32_t p4,
                                           int32_t p5, int32_t p6, int32_t p7);
LUMI3D_API void Render_setVertex(Render* render, int32_t x, int32_t y, int32_t z);
LUMI3D_API void Render_endPrimitive(Render* render);
LUMI3D_API int32_t Render_drawCommandList(Render* render, const RenderIntArray* list);
LUMI3D_API bool Render_transPoint(Render* render, Vec3i* out, const Vec3i* in);
LUMI3D_API bool Render_flush(Render* render);
LUMI3D_API int32_t Render_flush2(Render* render); /* OpenGL build only */

/* Render: shortcuts */
LUMI3D_API void Render_enableLight(Render* render, bool on);
LUMI3D_API void Render_enableSphereMap(Render* render, bool on);
LUMI3D_API void Render_enableSemiTransparent(Render* render, bool on);
LUMI3D_API bool Render_drawFigure_v2(Render* render, Figure* figure);
LUMI3D_API bool Render_drawRect(Render* render, int32_t x, int32_t y, int32_t u, int32_t v, int32_t width,
                                int32_t height);
LUMI3D_API void Render_fillRect(Render* render, uint32_t color, int32_t x, int32_t y, int32_t width, int32_t height);
LUMI3D_API void Render_fillRectRaw(Render* render, uint32_t color, int32_t x, int32_t y, int32_t width, int32_t height);
LUMI3D_API bool Render_fillRect2(Render* render, uint32_t color, int32_t x, int32_t y, int32_t width,
                                 int32_t height); /* OpenGL build only */

/* Engine start and end, OpenGL build only */
LUMI3D_API bool l3d_start(int32_t restart);
LUMI3D_API void l3d_end(void);

#ifdef __cplusplus
}
#endif

#endif
