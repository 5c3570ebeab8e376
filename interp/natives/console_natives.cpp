// The console natives: ConsoleOutputStream writes bytes to the VM console.
#include <cstdint>

#include "vm/class_lookup.h"
#include "vm/exceptions.h"
#include "vm/native_invoke.h"
#include "vm/vm_printf.h"

using namespace quor;

namespace {

void putByte(std::int32_t b) { consolePrintf("%c", static_cast<std::uint32_t>(b & 0xFF)); }

}  // namespace

extern "C" void Java_com_sun_cldc_io_ConsoleOutputStream_write_I() { putByte(nativeIntParameter(1)); }

extern "C" void Java_com_sun_cldc_io_ConsoleOutputStream_write_BII() {
  JavaArray* bytes = fromVmWord<JavaArray>(nativeParameter(1));
  std::int32_t offset = nativeIntParameter(2), length = nativeIntParameter(3);
  if (!bytes) throwByClassName("java/lang/NullPointerException");
  if (offset < 0 || length < 0 || static_cast<std::uint32_t>(offset) + static_cast<std::uint32_t>(length) > bytes->length) {
    throwByClassName("java/lang/IndexOutOfBoundsException");
  }
  for (std::int32_t i = 0; i < length; ++i) putByte(static_cast<std::int8_t>(bytes->bytes()[offset + i]));
}
