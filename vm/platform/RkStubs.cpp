#include <atomic>
#include <cstring>

#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"

namespace {

struct RkNativeTableEntry {
  const char* className;
  const char* methodName;
  RkNativeFunction function;
};

// No extra natives in this system: only the end entry.
constexpr RkNativeTableEntry kNativeTable[] = {{nullptr, nullptr, nullptr}};

std::atomic<void*> nativeUiTargetWindow{nullptr};

}  // namespace

void RkStubNoOp() {}

std::int32_t RkStubZero() { return 0; }

std::int32_t RkStubNoText(const char** text) {
  if (text) *text = nullptr;
  return 0;
}

std::int32_t RkStubNoIndexedText(std::int32_t, const char** text) { return RkStubNoText(text); }

std::int32_t returnMinusOne() { return -1; }

std::int32_t RkTimeGetTick(std::uint32_t* high, std::uint32_t* low) {
  PsaiTimeGetTick(high, low);
  return 0;
}

std::int32_t RkTimeGetCurrent(std::uint32_t* high, std::uint32_t* low) {
  PsaiTimeGetCurrent(high, low);
  return 0;
}

std::int32_t RkConsolePutChar(std::int32_t character) {
  PsaiConsolePutChar(static_cast<std::uint32_t>(character) & 0xFF);
  return 0;
}

void RkConsolePutWideChar(std::int32_t character) {
  PsaiConsolePutChar(static_cast<std::uint32_t>(character) & 0xFFFF);
}

RkNativeFunction RkNativeTableLookup(const char* className, const char* methodName) {
  if (!className || !methodName) return nullptr;
  for (const RkNativeTableEntry* entry = kNativeTable; entry->className; ++entry) {
    if (std::strcmp(entry->className, className) == 0 && std::strcmp(entry->methodName, methodName) == 0)
      return entry->function;
  }
  return nullptr;
}

std::int32_t RkWexPlatformInitialize() { return 0; }

std::int32_t RkLocationAddProximity(void*) { return returnMinusOne(); }

void RkLocationRemoveProximity(std::int32_t) { RkStubNoOp(); }

void setNativeUiTargetWindow(void* window) { nativeUiTargetWindow = window; }

void* getNativeUiTargetWindow() { return nativeUiTargetWindow; }
