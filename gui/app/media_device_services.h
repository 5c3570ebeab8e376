// The desktop services of the emulated camera and barcode reader: the screen piece under
// the mouse pointer, and the choice of a barcode data file.
#pragma once

void InstallMediaDeviceServices();
