// Distance and azimuth between two coordinates as the handset computes them: a fixed
// formula on the WGS 84 constants (a haversine whose radius is weighted between the
// meridian and the prime-vertical radius, and a great-circle azimuth over reduced
// latitudes). It is neither the exact geodesic nor a plain sphere; applications get these
// numbers.
#pragma once

#include "device/location/location_records.h"

namespace quor::location {

// Metres; only latitude and longitude are used.
double RkLocationGetDistance(const CoordinatesBlock& from, const CoordinatesBlock& to);
// Degrees from true north, clockwise, 0 <= result < 360.
double RkLocationGetAzimuth(const CoordinatesBlock& from, const CoordinatesBlock& to);

}  // namespace quor::location
