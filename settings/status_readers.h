// What the device emulation reads from the status settings when the handset asks for a
// position, a compass reading or a Location API fix.
#pragma once

#include <cstdint>
#include <string>

#include "status_setting.h"

struct LocationStatusReading {
  int32_t latitude;  // 1/360000 degree
  int32_t longitude;
  int32_t reportDelay;  // milliseconds
  std::string positionText;
};

// Pitch and roll are -1 when not valid.
struct CompassReading {
  int32_t azimuthKind;  // 0 earth gravity, 1 geomagnetism
  float azimuth;
  float pitch;
  float roll;
};

// Altitude and accuracies are -1 when not valid.
struct LocationReading {
  double latitude;
  double longitude;
  float altitude;
  float horizontalAccuracy;
  float verticalAccuracy;
};

LocationStatusReading ReadLocationStatus(const LocationStatus& status);
CompassReading ReadCompass(const Jsr179Compass& compass);
LocationReading ReadJsr179Location(const Jsr179Location& location);
