/*
 * Lets the lcdui natives read and write fields of Java objects, hold String characters, register
 * class finalizers and throw exceptions through the quor runtime. The four field accessors go
 * through FieldIndex::get(), which keeps the index in the descriptor they share.
 */
#include "graphics/lcdui/lcdui_native_support.h"

#include <cstdio>

#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/pinning.h"

namespace lcdui {

std::uint32_t FieldIndex::get() {
  // A negative index means not looked up yet; the first call stores the result, so later calls
  // skip the search by name.
  if (index < 0) index = static_cast<std::int32_t>(quor::getFieldIndexByClassName(name, signature, className));
  return static_cast<std::uint32_t>(index);
}

std::int32_t intField(FieldIndex& field, const void* object) { return quor::getIntField(field.get(), object); }
void setIntField(FieldIndex& field, void* object, std::int32_t value) { quor::setIntField(field.get(), object, value); }
bool booleanField(FieldIndex& field, const void* object) { return quor::getBooleanField(field.get(), object) != 0; }
void setBooleanField(FieldIndex& field, void* object, bool value) {
  quor::setBooleanField(field.get(), object, value ? 1 : 0);
}

PinnedString::PinnedString(quor::JavaString* string) : string_(string) {
  if (!string_) return;
  // A failed lock throws before the constructor finishes, so the destructor does not run and never
  // unlocks a string that was not locked.
  if (!quor::stringLock(string_)) quor::throwOutOfMemoryError();
  chars_ = reinterpret_cast<const char16_t*>(quor::getStringChars(string_));
  length_ = quor::getStringLength(string_);
}

PinnedString::~PinnedString() {
  if (string_) quor::stringUnlock(string_);
}

void registerFinalizer(quor::NativeFinalizerRecord* record, const char* className,
                       quor::NativeFinalizerCallback callback) {
  quor::ClassRecord* clazz = quor::getClass(className);
  if (!clazz) return;
  // The registry starts empty at every VM start and refuses a record it holds.
  record->clazz = clazz;
  record->callback = callback;
  quor::registerNativeFinalizer(record);
}

void throwWithNumber(const char* className, const char* format, std::int32_t value) {
  char message[64];
  // The cast matches %ld in the format; text beyond 63 characters is cut off.
  std::snprintf(message, sizeof message, format, static_cast<long>(value));
  quor::throwWithMessage(className, message);
}

void throwPlain(const char* className) { quor::throwByClassName(className); }

}  // namespace lcdui
