// The device layer's system property values: each computed from the open project's
// settings at the moment of the call, as a NUL-terminated text that stays valid until
// the same property is asked again.
#pragma once

#include "vmhost/handset_properties.h"

namespace quor {

// The value of a handset property; null when it has none (no project for the Bluetooth
// switches).
const char* DevPropGet(HandsetProperty property);

// Answers of other device operations.
const char* DevPropGetSupportsBarcode();  // "0" to "3"
bool DevPropSupportsMotionSensor();
bool DevPropSupportsSubDisplay();
// Read once and kept for the program run (DevPropForgetExternalStorage reads it again).
bool DevPropSupportsExternalStorage();
void DevPropForgetExternalStorage();

// The device layer's getters as the VM host's property services.
HandsetPropertyServices& DevPropertyServices();

}  // namespace quor
