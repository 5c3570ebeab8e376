// The engine's process-wide state: the handle table and the release queue. It lives in
// a file of its own, with no call into the memory hooks, so that a host can reset it
// without linking the rest of the engine.
#pragma once

#include <cstdint>

namespace m3g {

struct Object;

struct Slot {
  Object* object;
  std::uint32_t generation;  // 1 .. 0x7FF
  std::uint32_t nextFree;
};

struct EngineState {
  Slot* slots = nullptr;
  std::uint32_t slotCount = 0;  // slot 0 is never used: handle 0 means none
  std::uint32_t firstFree = 0;
  std::int32_t live = 0;
  Object* pending = nullptr;
  bool draining = false;
};

EngineState& engineState();

}  // namespace m3g
