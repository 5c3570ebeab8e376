// The console natives: ConsoleOutputStream writes bytes to the VM console; KdwpPrintStream
// sends them to an attached debugger instead.
#include <cstdint>

#include "vm/execution/class_lookup.h"
#include "vm/execution/debugger_agent.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_printf.h"

using namespace quor;

namespace {

// The mask undoes sign extension: byte 0xE9 arrives from write_BII as -23 and goes out as 0xE9
// again.
void putByte(std::int32_t b) { consolePrintf("%c", static_cast<std::uint32_t>(b & 0xFF)); }

}  // namespace

// Parameter 0 is the receiver here, so the arguments start at 1; the KdwpPrintStream natives read
// theirs from 0.
extern "C" void Java_com_sun_cldc_io_ConsoleOutputStream_write_I() { putByte(nativeIntParameter(1)); }

extern "C" void Java_com_sun_cldc_io_ConsoleOutputStream_write_BII() {
  JavaArray* bytes = fromVmWord<JavaArray>(nativeParameter(1));
  std::int32_t offset = nativeIntParameter(2), length = nativeIntParameter(3);
  if (!bytes) throwByClassName("java/lang/NullPointerException");
  // Both values are known to be non-negative by the time they are added, so the unsigned sum
  // cannot wrap: 2147483647 + 1 gives 2147483648 and is compared as such. Offset equal to the
  // array length with length 0 passes and writes nothing.
  if (offset < 0 || length < 0 || static_cast<std::uint32_t>(offset) + static_cast<std::uint32_t>(length) > bytes->length) {
    throwByClassName("java/lang/IndexOutOfBoundsException");
  }
  for (std::int32_t i = 0; i < length; ++i) putByte(static_cast<std::int8_t>(bytes->bytes()[offset + i]));
}

// ---- com/ombrel/kdwp/KdwpPrintStream: the console of a VM that may have a debugger ----

namespace {

VM_DATA std::uint32_t kdwpSystemOut = 1;

// One unit to the debugger while it takes console output, else to the console.
void putUnit(std::uint32_t unit) {
  // The agent is asked only while a debugger is attached, and a false answer sends the unit to the
  // console. The console takes just the low byte, so 0x3042 comes out there as 0x42, while the
  // debugger is given the whole unit.
  if (vmDebuggerAttached() && vmDebuggerAgent().sendPrintChar(unit)) return;
  putByte(static_cast<std::int32_t>(unit));
}

JavaArray* arrayParameter(std::uint32_t index) {
  auto* array = fromVmWord<JavaArray>(nativeParameter(index));
  if (!array) throwByClassName("java/lang/NullPointerException");
  return array;
}

}  // namespace

extern "C" void Java_java_lang_System_isKdwpSystemOut() { pushIntResult(kdwpSystemOut ? 1 : 0); }

extern "C" void Java_com_ombrel_kdwp_KdwpPrintStream_writeByte() { putUnit(nativeParameter(0) & 0xFF); }

extern "C" void Java_com_ombrel_kdwp_KdwpPrintStream_writeBytes() {
  JavaArray* bytes = arrayParameter(0);
  std::int32_t offset = nativeIntParameter(1), length = nativeIntParameter(2);
  if (offset < 0 || length < 0 || static_cast<std::uint32_t>(offset) + static_cast<std::uint32_t>(length) > bytes->length) {
    throwByClassName("java/lang/IndexOutOfBoundsException");
  }
  for (std::int32_t i = 0; i < length; ++i) putUnit(bytes->bytes()[offset + i]);
}

extern "C" void Java_com_ombrel_kdwp_KdwpPrintStream_writeChar() { putUnit(nativeParameter(0) & 0xFFFF); }

extern "C" void Java_com_ombrel_kdwp_KdwpPrintStream_writeChars() {
  JavaArray* chars = arrayParameter(0);
  for (std::uint32_t i = 0; i < chars->length; ++i) putUnit(chars->chars()[i]);
}

extern "C" void Java_com_ombrel_kdwp_KdwpPrintStream_writeString() {
  auto* s = fromVmWord<JavaString>(nativeParameter(0));
  if (!s) throwByClassName("java/lang/NullPointerException");
  // The text is count units from offset, not the whole value array: offset 3 and count 2 send
  // value[3] and value[4].
  for (std::int32_t i = 0; i < s->count; ++i) putUnit(s->value->chars()[s->offset + i]);
}

// A lone line feed, with no carriage return before it.
extern "C" void Java_com_ombrel_kdwp_KdwpPrintStream_newLine() { putUnit(10); }
