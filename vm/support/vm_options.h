// The VM's option strings (the porting layer first, then the built-in defaults), the
// operation chain of modules, and small services for natives: the caller's name and
// the native stack guard. VM thread only.
#pragma once

#include <cstdint>

namespace quor {

// The porting layer's option service (RkOptionGetString): the UTF-16 value and its
// length in units, or null for a name it does not know.
using PlatformOptionGetString = const std::uint16_t* (*)(const std::uint16_t* name, std::int32_t nameLength,
                                                         std::int32_t* valueLength);
void setPlatformOptionSource(PlatformOptionGetString source);  // null: a layer that knows none

constexpr std::int32_t kOptionBufferBytes = 512;

// Each VM start, during module start.
void initOptionBuffer();
// NUL-terminated UTF-8 value, valid until the next call; null when no one knows the name.
// An empty name gives "". An answer larger than the buffer ends the VM ("bufferOverflow").
const char* optionGetString(const char* name);
// The built-in value, or null.
const char* optionDefaultLookup(const char* name);

// A module's {suspend, resume, stop} operations, linked into the chain.
struct OpsChainRecord {
  OpsChainRecord* next;
  void (*suspend)();
  void (*resume)();
  void (*stop)();
};
// Each VM start: an empty chain whose stop operations have not run.
void resetOpsChain();
// 1 when the record is in the chain afterwards (appended, or already there); 0 for null.
std::int32_t omOpsChain_add(OpsChainRecord* record);
void omOpsChain_runSuspend();
void omOpsChain_runResume();
// The first call only.
void omOpsChain_runStop();

// "class/Name.method" of the Java frame n levels above the current one (0: the
// current frame) in the shared message buffer; null for a negative n or when there are
// not that many frames; the value -1 (as a pointer) when the class name alone is
// longer than 510 bytes.
const char* getCallerMethodName(std::int32_t n);

constexpr std::uint32_t kNativeStackBytes = 10240;
// At launch: the lowest stack address native code may reach lies this far below the caller.
void setNativeStackLimit();
// Ends the VM ("Native Stack Overflow. Stack Size:10240") when the stack passed the limit.
void checkNativeStackDepth();

}  // namespace quor
