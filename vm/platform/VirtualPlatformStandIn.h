// The platform main function used when none is installed: it starts the porting
// layer, idles on the VM wake-up event until the power key (19) is released or a stop
// is requested, and ends the porting layer, so that a power on and a power off can be
// run without the application manager.
#pragma once

#include <cstdint>

std::int32_t VirtualPlatformStandInMain(std::int32_t argc, char** argv);
// Ends the stand-in's idle wait (any thread); it then returns and the platform powers off.
void VirtualPlatformStandInStop();
