// The main program's way into the 3D engine library: the library is loaded by file name
// the first time any of its functions is needed (never linked, never unloaded), and each
// export is looked up by name at its first call. A missing library or export makes the
// forwarder answer 0, false or nothing, silently; callers see the failure in that answer.
// VM thread only, except generation(), which the GUI may read.
//
// One X-macro list of the exports gives a forwarder each. The library is opened by its
// bare file name (a setting's ".dll" name becomes ".so"; quor_emulator and vmrun carry the
// run path $ORIGIN, tests set LD_LIBRARY_PATH), and opening is tried again at later calls
// while it fails.
#pragma once

#include <cstdint>

#include "lumi3d/lumi3d_api.h"

// Every bound export but the engine start: result, name, parameter list, argument list.
#define LUMI3D_FORWARDED_EXPORTS(X)                                                                                 \
  X(void, Texture_initialize, (Texture * t, Lumi3DAllocator * a), (t, a))                                         \
  X(void, Texture_finalize, (Texture * t), (t))                                                                   \
  X(bool, Texture_loadBmpData, (Texture * t, Lumi3DInputStream * s, std::int32_t kind), (t, s, kind))             \
  X(bool, Texture_isLocked, (const void* o), (o))                                                                 \
  X(void, Texture_setToonShader, (Texture * t, std::int32_t th, std::int32_t hi, std::int32_t lo), (t, th, hi, lo)) \
  X(void, Texture_setNormalShader, (Texture * t), (t))                                                            \
  X(std::int32_t, Vec3i_dot, (const Vec3i* a, const Vec3i* b), (a, b))                                            \
  X(void, Vec3i_cross, (Vec3i * a, const Vec3i* b), (a, b))                                                       \
  X(void, Vec3i_cross2, (Vec3i * o, const Vec3i* a, const Vec3i* b), (o, a, b))                                   \
  X(void, Vec3i_normalize12, (Vec3i * o, const Vec3i* i), (o, i))                                                 \
  X(std::uint32_t, Util3D_iSqrt, (std::uint32_t n), (n))                                                          \
  X(std::int32_t, Util3D_sin12, (std::int32_t a), (a))                                                            \
  X(std::int32_t, Util3D_cos12, (std::int32_t a), (a))                                                            \
  X(void, Render_initialize, (Render * r, Lumi3DAllocator * a), (r, a))                                           \
  X(void, Render_finalize, (Render * r), (r))                                                                     \
  X(void, Render_setVram, (Render * r, std::int32_t w, std::int32_t h, std::int32_t pitch, std::uint16_t* p),     \
    (r, w, h, pitch, p))                                                                                          \
  X(void, Render_changeVram, (Render * r, std::uint16_t * p), (r, p))                                             \
  X(void, Render_setClipRect, (Render * r, std::int32_t l, std::int32_t t, std::int32_t rt, std::int32_t b),      \
    (r, l, t, rt, b))                                                                                             \
  X(void, Render_setViewTrans, (Render * r, const Atrans3i* v), (r, v))                                           \
  X(void, Render_setScreenCenter, (Render * r, std::int32_t x, std::int32_t y), (r, x, y))                        \
  X(void, Render_setPerspectiveFov, (Render * r, std::int32_t n, std::int32_t f, std::int32_t fov), (r, n, f, fov)) \
  X(void, Render_setPerspectiveWH, (Render * r, std::int32_t n, std::int32_t f, std::int32_t w, std::int32_t h),  \
    (r, n, f, w, h))                                                                                              \
  X(void, Render_setOrthographicScale, (Render * r, std::int32_t x, std::int32_t y), (r, x, y))                   \
  X(void, Render_setOrthographicWH, (Render * r, std::int32_t w, std::int32_t h), (r, w, h))                      \
  X(void, Render_setAttribute, (Render * r, std::int32_t bits), (r, bits))                                        \
  X(void, Render_setAmbientLight, (Render * r, std::int32_t level), (r, level))                                   \
  X(void, Render_setDirectionLight, (Render * r, const Vec3i* d, std::int32_t i), (r, d, i))                      \
  X(bool, Render_setSphereTexture, (Render * r, Texture * t), (r, t))                                             \
  X(void, Render_setToonParam, (Render * r, std::int32_t th, std::int32_t hi, std::int32_t lo), (r, th, hi, lo))  \
  X(bool, Render_setTexture, (Render * r, Texture * t), (r, t))                                                   \
  X(bool, Render_setTextureArray, (Render * r, const RenderTextureArray* a), (r, a))                              \
  X(bool, Render_flush, (Render * r), (r))                                                                        \
  X(bool, Render_drawFigure, (Render * r, Figure * f), (r, f))                                                    \
  X(bool, Render_drawFigure_v2, (Render * r, Figure * f), (r, f))                                                 \
  X(void, Render_setTextureIndex, (Render * r, std::int32_t i), (r, i))                                           \
  X(void, Render_setViewTransArray, (Render * r, Atrans3iArray * a), (r, a))                                      \
  X(bool, Render_drawPrimitive,                                                                                   \
    (Render * r, std::uint32_t c, const RenderIntArray* v, const RenderIntArray* n, const RenderIntArray* t,      \
     const RenderIntArray* col),                                                                                  \
    (r, c, v, n, t, col))                                                                                         \
  X(std::int32_t, Render_drawCommandList, (Render * r, const RenderIntArray* l), (r, l))                          \
  X(bool, Figure_initialize, (Figure * f, Lumi3DAllocator * a), (f, a))                                           \
  X(void, Figure_finalize, (Figure * f), (f))                                                                     \
  X(bool, Figure_loadMbacData, (Figure * f, Lumi3DInputStream * s), (f, s))                                       \
  X(void, Figure_setPosture, (Figure * f, const ActTable* t, std::int32_t a, std::int32_t fr), (f, t, a, fr))     \
  X(void, Figure_setPattern, (Figure * f, std::uint32_t m), (f, m))                                               \
  X(std::int32_t, Figure_getNumPatterns, (const Figure* f), (f))                                                  \
  X(void, ActTable_initialize, (ActTable * t, Lumi3DAllocator * a), (t, a))                                       \
  X(void, ActTable_finalize, (ActTable * t), (t))                                                                 \
  X(bool, ActTable_loadMtraData, (ActTable * t, Lumi3DInputStream * s), (t, s))                                   \
  X(std::int32_t, ActTable_getNumAction, (const ActTable* t), (t))                                                \
  X(std::int32_t, ActTable_getMaxFrame, (const ActTable* t, std::int32_t a), (t, a))                              \
  X(void, Atrans3i_transPoint, (const Atrans3i* m, const Vec3i* i, Vec3i* o), (m, i, o))                          \
  X(void, Atrans3i_multiply2, (Atrans3i * d, const Atrans3i* a, const Atrans3i* b), (d, a, b))                    \
  X(void, Atrans3i_setRotateX, (Atrans3i * m, std::int32_t a), (m, a))                                            \
  X(void, Atrans3i_setRotateY, (Atrans3i * m, std::int32_t a), (m, a))                                            \
  X(void, Atrans3i_setRotateZ, (Atrans3i * m, std::int32_t a), (m, a))                                            \
  X(void, Atrans3i_setRotateV, (Atrans3i * m, const Vec3i* v, std::int32_t a), (m, v, a))                         \
  X(void, Atrans3i_setViewTrans, (Atrans3i * m, const Vec3i* p, const Vec3i* l, const Vec3i* u), (m, p, l, u))    \
  X(void, Atrans3iArray_initialize, (Atrans3iArray * a), (a))                                                     \
  X(void, Atrans3iArray_finalize, (Atrans3iArray * a), (a))                                                       \
  X(bool, Atrans3iArray_set, (Atrans3iArray * a, Atrans3i * t, std::int32_t n), (a, t, n))                        \
  X(bool, Atrans3iArray_isLocked, (const void* o), (o))                                                           \
  X(void, l3d_end, (), ())

// All 62 bound exports.
#define LUMI3D_BOUND_EXPORTS(X) LUMI3D_FORWARDED_EXPORTS(X) X(bool, l3d_start, (std::int32_t restart), (restart))

namespace Lumi3DBinding {

#define LUMI3D_DECLARE_FORWARDER(result, name, parameters, arguments) result name parameters;
LUMI3D_BOUND_EXPORTS(LUMI3D_DECLARE_FORWARDER)
#undef LUMI3D_DECLARE_FORWARDER

// 0 before the first load attempt, then 4 or 3 for the two known file names, 0 for any
// other; set again by every attempt. Loads nothing.
std::int32_t generation();
// The number of textures a loaded engine figure uses; loads the library when none is.
std::int32_t figureTextureCount(const Figure* figure);
// The host file name dlopen is given for a logical library name ("x.dll" → "x.so").
void hostLibraryName(const char* logicalName, char* out, std::size_t size);

}  // namespace Lumi3DBinding
