// The launching indicator: while the VM of a launch starts, the handset screen blinks
// "Launching..." (300 ms) and an empty dialog screen (100 ms) until the VM paints.
// A thread of its own (priority 6) blinks it; stopping it returns only when no frame
// is being drawn.
#pragma once

// VM thread, before each VM start: shows the message at once and starts the blinking
// thread (or keeps the one still running).
void NAppLaunchingIndicatorStart();
// When the VM start returns or the VM reports its first paint: no indicator frame is
// drawn after this returns.
void NAppLaunchingIndicatorStop();
// Tests: how many frames the indicator has shown since the program started.
int NAppLaunchingIndicatorFrames();

constexpr const char* kLaunchingText = "Launching...";
