/*
 * Copies transforms and vectors between Java objects and the engine's plain structs, one int field
 * at a time, and fetches the indexes those copies rely on. The readers return values, so a later
 * change to the Java object shows only after another read.
 */
#include "gl3d/j3d/j3d_fields.h"

namespace j3d {

Atrans3i readAffineTrans(const void* object) {
  Atrans3i t;
  for (int i = 0; i < 12; ++i) t.m[i] = lcdui::intField(affine[i], object);
  return t;
}

void writeAffineTrans(void* object, const Atrans3i& t) {
  for (int i = 0; i < 12; ++i) lcdui::setIntField(affine[i], object, t.m[i]);
}

// The 3 × 3 part only: the translation column (m03, m13, m23) stays.
void writeAffineRotation(void* object, const Atrans3i& t) {
  // The fields run row by row: i = 7 is m13 and 7 % 4 is 3, so it is skipped, while i = 8 is m20
  // and is written.
  for (int i = 0; i < 12; ++i)
    if (i % 4 != 3) lcdui::setIntField(affine[i], object, t.m[i]);
}

Vec3i readVector3D(const void* object) {
  return {lcdui::intField(vectorX, object), lcdui::intField(vectorY, object), lcdui::intField(vectorZ, object)};
}

void writeVector3D(void* object, const Vec3i& v) {
  lcdui::setIntField(vectorX, object, v.x);
  lcdui::setIntField(vectorY, object, v.y);
  lcdui::setIntField(vectorZ, object, v.z);
}

void fetchAllFieldIndexes() {
  // A field added to the header must be added to this list by hand, or the start-up fetch misses
  // it.
  FieldIndex* all[] = {&textureId, &textureForModel, &figureId, &figureTextures, &figureActionTable,
                       &actionTableId, &lightDir, &lightDirIntensity, &lightAmbIntensity, &layoutTrans,
                       &layoutTransArray, &layoutTransIndex, &layoutArrayMode, &layoutPerspective, &layoutSizeMode,
                       &layoutScaleX, &layoutScaleY, &layoutCx, &layoutCy, &layoutNear, &layoutFar, &layoutAngle,
                       &layoutPerspW, &layoutPerspH, &layoutParaW, &layoutParaH, &effectLight, &effectShading,
                       &effectSemi, &effectSphere, &effectThreshold, &effectHigh, &effectLow,
                       &vectorX, &vectorY, &vectorZ};
  for (FieldIndex* f : all) f->get();
  for (FieldIndex& f : affine) f.get();
}

}  // namespace j3d
