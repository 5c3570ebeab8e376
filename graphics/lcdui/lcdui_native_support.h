// What the lcdui natives share: typed parameters, field indexes looked up once per
// class, pinned characters of Strings and char arrays, and the finalizer registration.
#pragma once

#include <cstdint>

#include "graphics/porting/rk_graphics.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/memory/pinning.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_records.h"
#include "vm/support/java_int.h"

namespace lcdui {

inline quor::JavaObject* objectParameter(std::uint32_t index) {
  return quor::fromVmWord<quor::JavaObject>(quor::nativeParameter(index));
}
inline quor::JavaArray* arrayParameter(std::uint32_t index) {
  return quor::fromVmWord<quor::JavaArray>(quor::nativeParameter(index));
}
inline quor::JavaString* stringParameter(std::uint32_t index) {
  return quor::fromVmWord<quor::JavaString>(quor::nativeParameter(index));
}

// The word index of a field, found once (the ROM's layout is fixed for the program).
struct FieldIndex {
  const char* className;
  const char* name;
  const char* signature;
  std::int32_t index = -1;
  std::uint32_t get();
};

// The fields of javax/microedition/lcdui/Graphics that the natives of every package read:
// declared once, so each index is looked up once whichever package asks first. A file
// that reads them says `using namespace lcdui::graphics_fields;`.
namespace graphics_fields {
inline constexpr const char* kGraphicsClass = "javax/microedition/lcdui/Graphics";
inline FieldIndex gWidth{kGraphicsClass, "WIDTH", "I"}, gHeight{kGraphicsClass, "HEIGHT", "I"};
inline FieldIndex gId{kGraphicsClass, "_nId", "I"}, gIdScreen{kGraphicsClass, "_nIdScreen", "I"};
inline FieldIndex gClipX{kGraphicsClass, "_nClipX", "I"}, gClipY{kGraphicsClass, "_nClipY", "I"};
inline FieldIndex gClipW{kGraphicsClass, "_nClipW", "I"}, gClipH{kGraphicsClass, "_nClipH", "I"};
inline FieldIndex gOriginX{kGraphicsClass, "_nOriginOffsetX", "I"}, gOriginY{kGraphicsClass, "_nOriginOffsetY", "I"};
inline FieldIndex gUpperX{kGraphicsClass, "_nUpperClipX", "I"}, gUpperY{kGraphicsClass, "_nUpperClipY", "I"};
inline FieldIndex gUpperW{kGraphicsClass, "_nUpperClipW", "I"}, gUpperH{kGraphicsClass, "_nUpperClipH", "I"};
inline FieldIndex gRgb{kGraphicsClass, "_nRGB", "I"}, gGameScreen{kGraphicsClass, "_nIsGameScreen", "Z"};
}  // namespace graphics_fields

std::int32_t intField(FieldIndex& field, const void* object);
void setIntField(FieldIndex& field, void* object, std::int32_t value);
bool booleanField(FieldIndex& field, const void* object);
void setBooleanField(FieldIndex& field, void* object, bool value);

// The origin of a Graphics (its translation), read from the object's fields: maps the
// coordinates of a drawing call to the target with Java's wrapping int arithmetic
// (vm/support/java_int.h), as the Java code of Graphics adds them. Every native that adds
// the origin to a Java coordinate goes through it.
struct TargetOrigin {
  std::int32_t x, y;

  static TargetOrigin of(const void* graphics) {
    return TargetOrigin{intField(graphics_fields::gOriginX, graphics), intField(graphics_fields::gOriginY, graphics)};
  }
  std::int32_t targetX(std::int32_t javaX) const { return quor::javaIntAdd(javaX, x); }
  std::int32_t targetY(std::int32_t javaY) const { return quor::javaIntAdd(javaY, y); }
  RkRect targetRect(std::int32_t javaX, std::int32_t javaY, std::int32_t width, std::int32_t height) const {
    return RkRect{targetX(javaX), targetY(javaY), width, height};
  }
};

// The characters of a String pinned for a scope; empty (chars null) when the String is
// null. One that cannot be pinned throws the preallocated OutOfMemoryError.
class PinnedString {
 public:
  explicit PinnedString(quor::JavaString* string);
  ~PinnedString();
  const char16_t* chars() const { return chars_; }
  std::int32_t length() const { return length_; }

 private:
  quor::JavaString* string_;
  const char16_t* chars_ = nullptr;
  std::int32_t length_ = 0;
};

class PinnedArray {
 public:
  explicit PinnedArray(quor::JavaArray* array) : array_(array) { quor::objectLock(array_); }
  ~PinnedArray() { quor::objectUnlock(array_); }
  quor::JavaArray* get() const { return array_; }

 private:
  quor::JavaArray* array_;
};

// Registers a class finalizer once per VM run for the named class.
void registerFinalizer(quor::NativeFinalizerRecord* record, const char* className,
                       quor::NativeFinalizerCallback callback);

// Throws with the message formatted from one number ("offset: %ld").
[[noreturn]] void throwWithNumber(const char* className, const char* format, std::int32_t value);
[[noreturn]] void throwPlain(const char* className);

}  // namespace lcdui
