// Shared helpers of the VM core tests: a fresh heap per test, captured ALERT lines,
// and the data-section reset a VM restart performs.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vm/heap.h"
#include "vm/heap_area.h"
#include "vm/vm_fatal.h"

extern "C" {
extern char __start_vmdata[], __stop_vmdata[], __start_vmbss[], __stop_vmbss[];
}

namespace quor::test {

inline std::string& capturedAlerts() {
  static std::string alerts;
  return alerts;
}

inline void captureAlert(const char* line) { capturedAlerts() += line; }

// The vmdata bytes as the program file holds them, taken before any test runs.
inline std::vector<char>& pristineVmData() {
  static std::vector<char> copy(__start_vmdata, __stop_vmdata);
  return copy;
}
[[maybe_unused]] static const bool pristineTaken = (pristineVmData(), true);

// What the host does before every VM run.
inline void resetVmDataSections() {
  std::memcpy(__start_vmdata, pristineVmData().data(), pristineVmData().size());
  std::memset(__start_vmbss, 0, static_cast<std::size_t>(__stop_vmbss - __start_vmbss));
}

inline void startFreshHeap(std::uint32_t bytes) {
  setHeapAreaProvider(nullptr);
  setRequestedHeapSize(bytes);
  initHeap();
}

}  // namespace quor::test
