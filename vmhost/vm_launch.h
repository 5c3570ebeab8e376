// VM launch: the application record the manager hands to the VM, the launch record
// omVm_start builds, the reset of the VM's static state, omVm_launch (virtual archive
// files, class path, VM command line), the pre-check run mode, the application-property
// lookup over descriptor and archive, and the class name taken from the attributes.
#pragma once

#include <cstdint>

namespace quor {

// Reads `size` bytes at `offset` into buffer; the count read or negative.
using DmReadCallback = std::int32_t (*)(std::int32_t offset, std::int32_t size, void* buffer);

struct DmTckRecord;

// The application the VM runs (the manager fills it; no read callback is set by this system).
struct DmJavaApp {
  std::int32_t jarSize;
  const void* jarBytes;
  DmReadCallback jarRead;
  const char* mainClass;
  std::int32_t mainClassLength;
  std::int32_t jadSize;
  const void* jadBytes;
  DmReadCallback jadRead;
  std::int32_t trusted;
  DmTckRecord* tck;
};

struct omLaunchRecord {
  const char* mainClass;
  const char* const* arguments;  // NULL-terminated, passed to the main class
  std::int32_t jarSize;
  const void* jarBytes;
  DmReadCallback jarRead;
  std::int32_t heapSize;
  void* heap;
  // A test-kit run: the archive registered as "/tck.jar" (none otherwise) and its kind.
  std::int32_t tckJarSize = 0;
  const void* tckJarBytes = nullptr;
  std::int32_t tckKind = 0;
};

constexpr std::int32_t kMaxVmArguments = 32;
constexpr const char* kMidletClass = "javax.microedition.midlet.MIDlet";
constexpr const char* kMidletSelectorClass = "javax.microedition.midlet.MidletSelector";
constexpr std::int32_t kPrecheckLaunchCode = 10001;

// Resets the VM's static data (both sections) and then the VM host's tables: 0, or the
// section reset's negative code.
std::int32_t omVm_resetVariables();
// All sections, once at platform start.
std::int32_t DmOmbrelInitialize(std::int32_t, std::int32_t);

using omVmRelayFunction = void (*)(std::int32_t vmId, std::int32_t code, std::int32_t value);
// The VM's exit code, or -1 when the set-up fails.
std::int32_t omVm_launch(std::int32_t vmId, const omLaunchRecord* launch, std::int32_t argc, const char* const* argv,
                         omVmRelayFunction relay);
const omLaunchRecord* omVm_launchRecord();

std::int32_t isExtensionJarName(const char* path);

// Pre-check mode (the installer's verification run).
void omVm_enterPrecheckMode();
std::int32_t omVm_leavePrecheckMode();
void omVm_setExitStatus(std::int32_t code);
void omVm_requestPrecheckAbort();
std::int32_t omVm_isPrecheckMode();
std::int32_t omVm_isPrecheckAborted();
std::int32_t omVm_isTestKitRun();

// The application's descriptor and archive for the property lookup.
void omAppProperty_setSources(std::int32_t jarSize, const void* jarBytes, DmReadCallback jarRead, std::int32_t jadSize,
                              const void* jadBytes, DmReadCallback jadRead);
// The value (UTF-8) of the attribute: its length copied (at most size), -1 missing, -2 no memory.
// descriptorOnly reads the descriptor alone.
std::int32_t omAppProperty_get(const char* name, char* out, std::int32_t size, bool descriptorOnly = false);

// The class name to start for the application: the only MIDlet's class, or the selector
// for a suite of several. Its length, or -1 (-10 when the heap block is too small).
std::int32_t omVm_applicationClassName(std::int32_t heapSize, void* heap, std::int32_t jarSize, const void* jarBytes,
                                       std::int32_t jadSize, const void* jadBytes, char* out, std::int32_t room);

}  // namespace quor
