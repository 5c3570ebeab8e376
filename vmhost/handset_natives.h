// The VM callbacks of the handset natives (infrared remote control, microphone): at VM
// suspend and stop a pending infrared send ends with -1 and a running pitch scan stops.
#pragma once

namespace quor {

// Registered with the other modules at every VM start.
void omHandset_registerVmCallbacks();

}  // namespace quor
