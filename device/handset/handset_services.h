// Installs the handset device layer where the VM and the VM host ask for it: the device
// services of the VM hooks and notifications, and the device system properties.
// The platform main installs it at every power-on.
#pragma once

#include <cstdint>

namespace quor {

void DevInstallHandsetServices();
// The VM's state changes as the VM thread reports them, once the VM host has published
// them (2 suspended, 3 resumed, 4 stopped): effects stop and continue, and the events held
// back while the application was suspended are posted at resume.
void DevOnVmEvent(std::int32_t event, std::int32_t parameter);
// The running application starts: its device-control values from the Java settings.
void DevOnApplicationStart();

}  // namespace quor
