// The handset's distance and azimuth: the worked examples of its formula, and a table of
// hard places (both poles, pole to pole, the date line, antipodes, equal points) against an
// independent geodesic computation, GeographicLib's exact WGS 84 inverse problem (Debian's
// python3-geographiclib). The formula is an approximation and stays as it is: its meridian
// radius uses W² where the ellipsoid has W³ (0.34 % along a meridian at the pole, 0.50 %
// pole to pole), a step across the date line weighs its radii by the longitude difference
// before it is wrapped (0.65 % along the date line), and its azimuth is a great circle over
// reduced latitudes (up to about 0.1°). Each row of the table states the formula's error
// measured there, rounded up, so that a change of the formula shows.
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
  double distancePercent;  // the formula's error against the geodesic, in % of the distance
  double azimuthDegrees;   // and in its azimuth; negative for antipodes, whose geodesics
                           // leave in every direction
};

const Place kPlaces[] = {
    {"north pole, along a meridian", 90, 0, 89, 0, 0.34, 0.001},
    {"north pole, to 90 E", 90, 0, 80, 90, 0.03, 0.001},
    {"south pole, along a meridian", -90, 0, -89, 0, 0.34, 0.001},
    {"south pole, to 45 W", -90, 0, -80, -45, 0.06, 0.001},
    {"across the north pole", 89.5, 10, 89.5, -170, 0.001, 0.001},
    {"pole to pole", 90, 0, -90, 0, 0.51, 0.001},
    {"date line on the equator", 0, 179.5, 0, -179.5, 0.001, 0.001},
    {"date line eastwards", 10, 179.9, 10.2, -179.8, 0.21, 0.09},
    {"date line westwards", 60, -179, 61, 179, 0.09, 0.03},
    {"along the date line", 0, 179.99, 10, -179.99, 0.65, 0.001},
    {"towards the date line", 4.54, -173.72, -0.31, -178.57, 0.001, 0.1},
    {"Sydney to across the date line", -33.8, 151.2, -33.8, -179.9, 0.001, 0.02},
    {"quarter of the equator", 0, 0, 0, 90, 0.001, 0.001},
    {"London to New York", 51.5, -0.12, 40.7, -74.0, 0.05, 0.07},
    {"Tokyo to Sydney", 35.68, 139.77, -33.87, 151.2, 0.04, 0.03},
    {"short step", 35, 139, 35.001, 139.001, 0.011, 0.07},
    {"antipodes on the equator", 0, 0, 0, 180, 0.17, -1},
    {"antipodes", 10, 20, -10, -160, 0.11, -1},
    {"antipodes at 45", 45, 0, -45, 180, 0.06, -1},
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

TEST(Geodesy, AgreesWithTheExactGeodesicWithinTheErrorMeasuredAtEachPlace) {
  std::vector<std::pair<double, double>> exact = oracle();
  ASSERT_EQ(exact.size(), std::size(kPlaces)) << "python3-geographiclib under " << QUOR_DEBIAN_PYTHON;
  for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
    const Place& p = kPlaces[i];
    SCOPED_TRACE(p.what);
    double distance = RkLocationGetDistance(at(p.fromLat, p.fromLon), at(p.toLat, p.toLon));
    EXPECT_NEAR(distance, exact[i].first, exact[i].first * p.distancePercent / 100);
    if (p.azimuthDegrees < 0) continue;
    double azimuth = RkLocationGetAzimuth(at(p.fromLat, p.fromLon), at(p.toLat, p.toLon));
    double difference = std::remainder(azimuth - exact[i].second, 360.0);
    EXPECT_LE(std::fabs(difference), p.azimuthDegrees) << azimuth << " vs " << exact[i].second;
  }
}

}  // namespace
