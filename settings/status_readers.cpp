/*
 * Turns stored status records into the flat readings handed to the emulated device, replacing an
 * optional value by -1 when its validity flag is zero.
 */
#include "status_readers.h"

LocationStatusReading ReadLocationStatus(const LocationStatus& status) {
  return {status.m_latitude, status.m_longitude, status.m_reportDelay, status.m_positionText};
}

CompassReading ReadCompass(const Jsr179Compass& compass) {
  // A non-zero flag counts as valid; the azimuth has no flag and passes through unchanged.
  return {compass.m_azimuthKind, compass.m_azimuth, compass.m_pitchValid ? compass.m_pitch : -1.0f,
          compass.m_rollValid ? compass.m_roll : -1.0f};
}

LocationReading ReadJsr179Location(const Jsr179Location& location) {
  return {location.m_latitude, location.m_longitude, location.m_altitudeValid ? location.m_altitude : -1.0f,
          location.m_horizontalAccuracyValid ? location.m_horizontalAccuracy : -1.0f,
          location.m_verticalAccuracyValid ? location.m_verticalAccuracy : -1.0f};
}
