// The handset's distance and azimuth: the worked examples of its formula, and a table of
// hard places (both poles, the date line, antipodes, equal points) against an independent
// geodesic computation, GeographicLib's exact WGS 84 inverse problem (Debian's
// python3-geographiclib). The formula is an approximation: its meridian radius uses W²
// where the ellipsoid has W³, which costs up to 0.34 % of a distance near the poles, and
// its azimuth is a great circle over reduced latitudes, within 0.1° of the geodesic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "device/location/geodesy.h"

namespace {

using quor::location::CoordinatesBlock;
using quor::location::RkLocationGetAzimuth;
using quor::location::RkLocationGetDistance;

constexpr double kDistanceRelativeTolerance = 0.004;
constexpr double kAzimuthToleranceDegrees = 0.1;

CoordinatesBlock at(double latitude, double longitude) {
  CoordinatesBlock block;
  block.present = 1;
  block.latitude = latitude;
  block.longitude = longitude;
  return block;
}

struct Example {
  double fromLat, fromLon, toLat, toLon, distance, azimuth;
};

TEST(Geodesy, WorkedExamplesOfTheFormula) {
  const Example examples[] = {
      {35, 139, 36, 139, 110824.5, 0},         {35, 139, 34, 139, 110812.3, 180},
      {35, 139, 35, 140, 91287.8, 89.714},     {35, 139, 34, 138, 143998.4, 219.841},
      {35, 139, 36, 140, 143305.3, 38.923},    {0, 0, 0, 180, 20037508.3, 90},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(testing::Message() << e.fromLat << "," << e.fromLon << " -> " << e.toLat << "," << e.toLon);
    EXPECT_NEAR(RkLocationGetDistance(at(e.fromLat, e.fromLon), at(e.toLat, e.toLon)), e.distance, 0.1);
    EXPECT_NEAR(RkLocationGetAzimuth(at(e.fromLat, e.fromLon), at(e.toLat, e.toLon)), e.azimuth, 0.001);
  }
}

TEST(Geodesy, EqualPointsAreExactlyZeroApartAndAltitudeIsIgnored) {
  CoordinatesBlock a = at(35.6812, 139.7671), b = a;
  b.altitude = 3000;
  EXPECT_EQ(RkLocationGetDistance(a, b), 0.0);
  EXPECT_EQ(RkLocationGetAzimuth(a, b), 0.0);
}

TEST(Geodesy, AzimuthStaysBelow360) {
  for (double lon = -179.5; lon < 180; lon += 7.25)
    for (double lat = -89.5; lat <= 89.5; lat += 11.5) {
      double azimuth = RkLocationGetAzimuth(at(lat, lon), at(-lat * 0.5, lon + 0.001));
      EXPECT_GE(azimuth, 0);
      EXPECT_LT(azimuth, 360);
    }
}

struct Place {
  const char* what;
  double fromLat, fromLon, toLat, toLon;
  bool azimuthDefined;  // not for antipodes, whose geodesics leave in every direction
};

const Place kPlaces[] = {
    {"north pole, along a meridian", 90, 0, 89, 0, true},
    {"north pole, to 90 E", 90, 0, 80, 90, true},
    {"south pole, along a meridian", -90, 0, -89, 0, true},
    {"south pole, to 45 W", -90, 0, -80, -45, true},
    {"across the north pole", 89.5, 10, 89.5, -170, true},
    {"date line on the equator", 0, 179.5, 0, -179.5, true},
    {"date line eastwards", 10, 179.9, 10.2, -179.8, true},
    {"date line westwards", 60, -179, 61, 179, true},
    {"Sydney to across the date line", -33.8, 151.2, -33.8, -179.9, true},
    {"quarter of the equator", 0, 0, 0, 90, true},
    {"London to New York", 51.5, -0.12, 40.7, -74.0, true},
    {"Tokyo to Sydney", 35.68, 139.77, -33.87, 151.2, true},
    {"short step", 35, 139, 35.001, 139.001, true},
    {"antipodes on the equator", 0, 0, 0, 180, false},
    {"antipodes", 10, 20, -10, -160, false},
    {"antipodes at 45", 45, 0, -45, 180, false},
};

// GeographicLib's distance and forward azimuth for every place, one line each.
std::vector<std::pair<double, double>> oracle() {
  std::ostringstream script;
  script << "from geographiclib.geodesic import Geodesic\n";
  for (const Place& p : kPlaces)
    script << "g = Geodesic.WGS84.Inverse(" << p.fromLat << "," << p.fromLon << "," << p.toLat << "," << p.toLon
           << ")\nprint('%.6f %.9f' % (g['s12'], g['azi1'] % 360))\n";
  std::string command = std::string(QUOR_DEBIAN_PYTHON) + " -c \"" + script.str() + "\"";
  std::vector<std::pair<double, double>> answers;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return answers;
  double distance, azimuth;
  while (std::fscanf(pipe, "%lf %lf", &distance, &azimuth) == 2) answers.emplace_back(distance, azimuth);
  pclose(pipe);
  return answers;
}

TEST(Geodesy, AgreesWithTheExactGeodesicWithinTheFormulasAccuracy) {
  std::vector<std::pair<double, double>> exact = oracle();
  ASSERT_EQ(exact.size(), std::size(kPlaces)) << "python3-geographiclib under " << QUOR_DEBIAN_PYTHON;
  for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
    const Place& p = kPlaces[i];
    SCOPED_TRACE(p.what);
    double distance = RkLocationGetDistance(at(p.fromLat, p.fromLon), at(p.toLat, p.toLon));
    EXPECT_NEAR(distance, exact[i].first, exact[i].first * kDistanceRelativeTolerance);
    if (!p.azimuthDefined) continue;
    double azimuth = RkLocationGetAzimuth(at(p.fromLat, p.fromLon), at(p.toLat, p.toLon));
    double difference = std::remainder(azimuth - exact[i].second, 360.0);
    EXPECT_LE(std::fabs(difference), kAzimuthToleranceDegrees) << azimuth << " vs " << exact[i].second;
  }
}

}  // namespace
