// System.getProperty over the VM's property service (platform answers, then the built-in table).
#include <cstdint>
#include <cstring>

#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap_buffer.h"
#include "vm/native/system_properties.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using namespace quor;

extern "C" void Java_java_lang_System_getProperty0() {
  auto* key = fromVmWord<JavaString>(nativeParameter(0));
  // The key as UTF-8 of any length (a fixed buffer would end the VM on a long key).
  if (!stringLock(key)) throwOutOfMemoryError();
  char* name = convertUnicodeToUtf8Alloc(getStringChars(key), getStringLength(key));
  stringUnlock(key);
  if (!name) throwOutOfMemoryError();
  const char* value = lookupSystemProperty(name);
  freeHeapBuffer(name);
  pushObjectResult(value ? newStringFromUtf8(value, static_cast<std::uint32_t>(std::strlen(value))) : nullptr);
}
