// The fields of the handset 3D classes that the natives and the 3D drawing read, each
// index looked up once (the module start and each class's initializeFieldIndex fetch
// them before any drawing, so no lookup runs in the middle of an operation).
#pragma once

#include <type_traits>

#include "gl3d/j3d/dmx3d_module.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "lumi3d/lumi3d_types.h"

namespace j3d {

// Class names in the JVM's internal form, with slashes instead of dots. The field descriptors
// below spell the same names out again, so renaming a class means changing both.
inline constexpr const char* kTextureClass = "com/ombrel/graphics/j3d/Texture";
inline constexpr const char* kFigureClass = "com/ombrel/graphics/j3d/Figure";
inline constexpr const char* kActionTableClass = "com/ombrel/graphics/j3d/ActionTable";
inline constexpr const char* kLightClass = "com/ombrel/graphics/j3d/Light";
inline constexpr const char* kLayoutClass = "com/ombrel/graphics/j3d/FigureLayout";
inline constexpr const char* kEffectClass = "com/ombrel/graphics/j3d/Effect3D";
inline constexpr const char* kAffineClass = "com/ombrel/graphics/j3d/AffineTrans";
inline constexpr const char* kVectorClass = "com/ombrel/graphics/j3d/Vector3D";

using lcdui::FieldIndex;

// The peer kind of an engine type.
template <typename T>
constexpr Dmx3dPeerKind peerKind() {
  // Maps the engine type to its kind at compile time, so a handle lookup cannot pair a type with
  // the wrong kind. The assertion in the last branch makes an unlisted type fail to build instead
  // of passing as an action table.
  if constexpr (std::is_same_v<T, Texture>) return Dmx3dPeerKind::Texture;
  else if constexpr (std::is_same_v<T, Figure>) return Dmx3dPeerKind::Figure;
  else {
    static_assert(std::is_same_v<T, ActTable>, "an engine type that has a peer kind");
    return Dmx3dPeerKind::ActionTable;
  }
}
// Being inline variables, these exist once in the whole program, so an index fetched at start-up
// serves every source file that includes the header. Each entry gives class, field name and JVM
// descriptor: "I" is an int, "Z" a boolean, "L...;" an object and "[" an array. Name and
// descriptor have to match the Java class exactly.
inline FieldIndex textureId{kTextureClass, "_nId", "I"}, textureForModel{kTextureClass, "isForModel", "Z"};
inline FieldIndex figureId{kFigureClass, "_nId", "I"};
// An array of Texture objects, not of handles: it is read with arrayField, then element, and each
// texture's own textureId leads to its engine object.
inline FieldIndex figureTextures{kFigureClass, "textures", "[Lcom/ombrel/graphics/j3d/Texture;"};
inline FieldIndex figureActionTable{kFigureClass, "action_table_", "Lcom/ombrel/graphics/j3d/ActionTable;"};
inline FieldIndex actionTableId{kActionTableClass, "_nId", "I"};
inline FieldIndex lightDir{kLightClass, "dir", "Lcom/ombrel/graphics/j3d/Vector3D;"};
inline FieldIndex lightDirIntensity{kLightClass, "dirIntensity", "I"}, lightAmbIntensity{kLightClass, "ambIntensity", "I"};
inline FieldIndex layoutTrans{kLayoutClass, "trans", "Lcom/ombrel/graphics/j3d/AffineTrans;"};
inline FieldIndex layoutTransArray{kLayoutClass, "trans_array", "[Lcom/ombrel/graphics/j3d/AffineTrans;"};
inline FieldIndex layoutTransIndex{kLayoutClass, "trans_array_index", "I"};
inline FieldIndex layoutArrayMode{kLayoutClass, "isTransArrayMode", "Z"};
inline FieldIndex layoutPerspective{kLayoutClass, "isPerspectiveMode", "Z"}, layoutSizeMode{kLayoutClass, "isSizeMode", "Z"};
inline FieldIndex layoutScaleX{kLayoutClass, "x_scale", "I"}, layoutScaleY{kLayoutClass, "y_scale", "I"};
inline FieldIndex layoutCx{kLayoutClass, "cx", "I"}, layoutCy{kLayoutClass, "cy", "I"};
inline FieldIndex layoutNear{kLayoutClass, "perspective_zNear", "I"}, layoutFar{kLayoutClass, "perspective_zFar", "I"};
inline FieldIndex layoutAngle{kLayoutClass, "perspective_angle", "I"};
inline FieldIndex layoutPerspW{kLayoutClass, "perspective_width", "I"}, layoutPerspH{kLayoutClass, "perspective_height", "I"};
inline FieldIndex layoutParaW{kLayoutClass, "parallel_width", "I"}, layoutParaH{kLayoutClass, "parallel_height", "I"};
inline FieldIndex effectLight{kEffectClass, "light", "Lcom/ombrel/graphics/j3d/Light;"};
inline FieldIndex effectShading{kEffectClass, "shading", "I"}, effectSemi{kEffectClass, "semiTransparent", "Z"};
inline FieldIndex effectSphere{kEffectClass, "sphereMap", "Lcom/ombrel/graphics/j3d/Texture;"};
inline FieldIndex effectThreshold{kEffectClass, "threshold", "I"}, effectHigh{kEffectClass, "high", "I"};
inline FieldIndex effectLow{kEffectClass, "low", "I"};
// Row by row, so the index is row × 4 + column: m13 sits at 1 × 4 + 3 = 7. The copying functions
// pair this order with the engine matrix by index alone, so a reordered entry would still compile
// but scramble transforms.
inline FieldIndex affine[12] = {{kAffineClass, "m00", "I"}, {kAffineClass, "m01", "I"}, {kAffineClass, "m02", "I"},
                                {kAffineClass, "m03", "I"}, {kAffineClass, "m10", "I"}, {kAffineClass, "m11", "I"},
                                {kAffineClass, "m12", "I"}, {kAffineClass, "m13", "I"}, {kAffineClass, "m20", "I"},
                                {kAffineClass, "m21", "I"}, {kAffineClass, "m22", "I"}, {kAffineClass, "m23", "I"}};
inline FieldIndex vectorX{kVectorClass, "x", "I"}, vectorY{kVectorClass, "y", "I"}, vectorZ{kVectorClass, "z", "I"};

// Object fields and array elements as typed pointers.
inline quor::JavaObject* objectField(FieldIndex& field, const void* object) {
  // The cast checks nothing at run time: the field must be declared with an object descriptor. The
  // result is null when the Java field is null.
  return static_cast<quor::JavaObject*>(quor::getObjectField(field.get(), object));
}
inline quor::JavaArray* arrayField(FieldIndex& field, const void* object) {
  return static_cast<quor::JavaArray*>(quor::getObjectField(field.get(), object));
}
// The index goes on unchecked here, so callers keep i between 0 and the array's length minus one.
// An element may itself be null.
inline quor::JavaObject* element(const void* array, std::int32_t i) {
  return static_cast<quor::JavaObject*>(quor::getObjectArrayElement(array, i));
}

// The engine object that the handle in a Java object's "_nId" names (null for none).
template <typename T>
T* peer(FieldIndex& idField, const void* object) {
  // The cast is sound because the kind asked for comes from T: a handle of another kind gives
  // null, not a wrongly typed pointer. The caller must pass the id field of the object's own
  // class, as in peer<Figure>(figureId, object), since three classes each have their own "_nId".
  return static_cast<T*>(Dmx3d_peerOf(peerKind<T>(), lcdui::intField(idField, object)));
}

// The object handed to these five functions must be of the class their fields belong to,
// AffineTrans or Vector3D; the void pointer lets the compiler accept anything.
Atrans3i readAffineTrans(const void* object);
void writeAffineTrans(void* object, const Atrans3i& t);
void writeAffineRotation(void* object, const Atrans3i& t);
Vec3i readVector3D(const void* object);
void writeVector3D(void* object, const Vec3i& v);

// Looks every index up (the module start).
void fetchAllFieldIndexes();

}  // namespace j3d
