// Throwable natives: the backtrace of a throwable made by Java code.
#include <cstdint>

#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/rom/name_table.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/rom_image.h"

using namespace quor;

extern "C" void Java_java_lang_Throwable_fillInStackTrace0() {
  JavaObject* self = nativeObjectParameter(0);
  // The constructor frames on this throwable are not where it was made: start above them.
  // The frames stay in place (the backtrace allocation must see them all).
  FrameHeader* fp = vmRegisters.fp;
  std::uint8_t* ip = vmRegisters.ip;
  std::uint16_t init = static_cast<std::uint16_t>(wellKnownClasses()->initNameType & 0xFFFF);
  while (fp && fp->method->nameKey() == init &&
         reinterpret_cast<std::uint32_t*>(fp)[-static_cast<std::int32_t>(fp->method->frameSize)] == toVmWord(self) &&
         fp->previousIp != KILLTHREAD) {
    ip = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(fp->previousIp));
    fp = fp->previous.get();
  }
  fillBacktraceFrom(self, fp, ip);
}

extern "C" void Java_java_lang_Throwable_printStackTrace0() { reportBacktrace(nativeObjectParameter(0)); }
