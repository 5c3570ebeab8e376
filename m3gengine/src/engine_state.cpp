/*
 * Holds the one engine state, built on first use and reset by assignment.
 */
#include "engine_state.h"

#include "m3g/m3g_engine.h"

namespace m3g {

EngineState& engineState() {
  static EngineState state;
  return state;
}

}  // namespace m3g

std::uint32_t m3gVersion() { return kM3gEngineVersion; }

void m3gResetEngine() { m3g::engineState() = m3g::EngineState{}; }
