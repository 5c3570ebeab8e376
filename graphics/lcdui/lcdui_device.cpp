/*
 * Answers whether the VM host's rotation word currently holds 1.
 */
#include "graphics/lcdui/lcdui_device.h"

#include "vmhost/dm_notify.h"

bool LcduiRotationRequested() { return quor::DmScreenRotationWord() == 1; }
