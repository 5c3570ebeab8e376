#include "vm/platform/log/trace_tag.h"

#include "vm/platform/log/emu_log.h"

#include <cstring>

CTraceTag::CTraceTag(int value, const char* name, const char* sourceFile, int line) {
  std::memset(name_, 0, sizeof name_);
  if (name) std::strncpy(name_, name, kNameCapacity - 1);
  Set(value, sourceFile, line);
}

void CTraceTag::Set(int value, const char* sourceFile, int line) {
  value_ = value;
  EmuLogDebug(sourceFile, line, "TAG='%s' SET='%d'", name_, value_);
}

void CTraceTag::Trace(const char* sourceFile, int line) const {
  if (value_ < 0) {
    EmuLogError(sourceFile, line, "TAG='%s' TRACE='%d'", name_, value_);
  } else if (value_ == 0) {
    EmuLogDebug(sourceFile, line, "TAG='%s' TRACE=OK", name_);
  } else {
    EmuLogDebug(sourceFile, line, "TAG='%s' TRACE='%d'", name_, value_);
  }
}
