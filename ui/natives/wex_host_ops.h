// The toolkit's host operations table over the graphics engine, the font engine, the
// display and the VM's memory, handles and fatal error path.
#pragma once

#include "ui/engine/wex_platform_ops.h"

const WexPlatformOps* wexHostPlatformOps();

// Entry 0: logs "GUIToolKit throws exception %d\n" and ends the VM run with "GUIToolKit error".
[[noreturn]] void wexRaiseErrorHost(std::int32_t code);
