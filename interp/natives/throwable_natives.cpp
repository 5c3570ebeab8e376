// Throwable natives: the backtrace of a throwable made by Java code.
#include <cstdint>

#include "vm/exceptions.h"
#include "vm/frames.h"
#include "vm/name_table.h"
#include "vm/native_invoke.h"
#include "vm/rom_image.h"

using namespace quor;

extern "C" void Java_java_lang_Throwable_fillInStackTrace0() {
  JavaObject* self = nativeObjectParameter(0);
  // The constructor frames on this throwable are not where it was made: start above them.
  InterpreterRegisters saved = vmRegisters;
  std::uint16_t init = static_cast<std::uint16_t>(wellKnownClasses()->initNameType & 0xFFFF);
  while (vmRegisters.fp && vmRegisters.fp->method->nameKey() == init && vmRegisters.lp[0] == toVmWord(self) &&
         vmRegisters.fp->previousIp != KILLTHREAD) {
    vmRegisters.ip = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(vmRegisters.fp->previousIp));
    popMethodFrame();
  }
  fillBacktrace(self);
  vmRegisters = saved;
}
