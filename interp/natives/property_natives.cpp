// System.getProperty over the VM's property service (platform answers, then the built-in table).
#include <cstdint>
#include <cstring>
#include <string>

#include "vm/class_lookup.h"
#include "vm/native/system_properties.h"
#include "vm/native_invoke.h"

using namespace quor;

extern "C" void Java_java_lang_System_getProperty0() {
  auto* key = fromVmWord<JavaString>(nativeParameter(0));
  char buffer[512];
  const char* value = lookupSystemProperty(getStringContentsSafely(key, buffer, sizeof buffer));
  pushObjectResult(value ? newStringFromUtf8(value, static_cast<std::uint32_t>(std::strlen(value))) : nullptr);
}
