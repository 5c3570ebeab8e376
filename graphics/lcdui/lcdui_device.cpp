#include "graphics/lcdui/lcdui_device.h"

bool LcduiRotationRequested() { return false; }
