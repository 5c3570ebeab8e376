// A host operations table for engine tests: memory and handles are the VM's own (a
// fresh heap per test), fonts, display and drawing are recorded, and a raised toolkit
// error becomes a C++ exception carrying its code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/engine/wex_component.h"
#include "ui/engine/wex_platform_ops.h"

namespace wextest {

struct ToolkitError {
  std::int32_t code;
};

struct HostState {
  std::int32_t defaultFont = 77;
  std::int32_t screen = 5;
  std::int32_t graphics = 9;
  std::int32_t screenWidth = 240;
  std::int32_t screenHeight = 300;
  std::int32_t softKeyCount = 2;  // 0 in a full-screen layout
  std::int32_t memAllocCalls = 0;
  WexRect clip{0, 0, 240, 300};
  std::uint32_t color = 0xFF000000;
  std::vector<std::string> drawn;
  std::vector<std::uint32_t> lastRgb;
};
HostState& host();

// The table over a fresh VM heap (host() reset too).
const WexPlatformOps* freshHost();

// Records every message as "handle:id(p1,p2,p3,p4)" and falls back on the default handling.
std::vector<std::string>& messages();
std::int32_t recordingHandler(WexMessage* message);
std::int32_t recordingKeyHandler(WexKeyRecord* key);
// A component of a test class: the base part and a class tag word after it.
WexHandle createComponent(std::int32_t userData = 0, std::int32_t type = 3);
// A container of the test class with the given class handler.
WexHandle createContainer(WexMessageHandler classHandler = recordingHandler, std::int32_t type = 20);
std::string message(WexHandle handle, std::int32_t id, std::int32_t p1 = 0, std::int32_t p2 = 0,
                    std::int32_t p3 = 0, std::int32_t p4 = 0);

// The code a call raised, 0 when it raised nothing.
template <typename F>
std::int32_t raisedBy(F call) {
  try {
    call();
  } catch (const ToolkitError& e) {
    return e.code;
  }
  return 0;
}

}  // namespace wextest
