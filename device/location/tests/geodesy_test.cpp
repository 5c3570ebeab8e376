// The handset's distance and azimuth: the worked examples of its formula, and a table of
// hard places (both poles, pole to pole, the date line, antipodes, equal points) against an
// independent geodesic computation, GeographicLib's exact WGS 84 inverse problem (Debian's
// python3-geographiclib). The formula is an approximation and stays as it is: its meridian
// radius uses W² where the ellipsoid has W³ (0.34 % along a meridian at the pole, 0.50 %
// pole to pole), a step across the date line weighs its radii by the longitude difference
// before it is wrapped (0.65 % along the date line), and its azimuth is a great circle over
// reduced latitudes, whose error grows with the distance: about 0.1° up to 5,000 km, 0.32°
// at 15,000 km, 1.8° at 19,000 km and 15° at 19,900 km, and any angle nearer the antipode,
// where the geodesics fan out (the bounds by distance are kTrueAzimuthBounds below). Each
// row of the tables states the formula's error measured there, rounded up, so that a
// change of the formula shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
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

// The lines that a GeographicLib script prints, each split into its numbers.
std::vector<std::vector<double>> runOracle(const std::string& script) {
  std::string command = std::string(QUOR_DEBIAN_PYTHON) + " -c \"" + script + "\"";
  std::vector<std::vector<double>> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::vector<double> numbers;
    for (double number; in >> number;) numbers.push_back(number);
    lines.push_back(numbers);
  }
  pclose(pipe);
  return lines;
}

// GeographicLib's distance and forward azimuth for every place, one line each.
std::vector<std::pair<double, double>> oracle() {
  std::ostringstream script;
  script << "from geographiclib.geodesic import Geodesic\n";
  for (const Place& p : kPlaces)
    script << "g = Geodesic.WGS84.Inverse(" << p.fromLat << "," << p.fromLon << "," << p.toLat << "," << p.toLon
           << ")\nprint('%.6f %.9f' % (g['s12'], g['azi1'] % 360))\n";
  std::vector<std::pair<double, double>> answers;
  for (const std::vector<double>& line : runOracle(script.str()))
    if (line.size() == 2) answers.emplace_back(line[0], line[1]);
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

// The formula's worst azimuth error up to each distance: the largest a search over the
// globe found (random pairs, then each worst one moved step by step while it grew),
// rounded up. A distance beyond the last row nears the antipode, where any angle may be
// wrong. The worst pair found is kept with its row: it shows that the bound is reached.
struct AzimuthBound {
  double upToKm, degrees;
  double fromLat, fromLon, toLat, toLon;  // the worst pair found, just below upToKm
};

const AzimuthBound kTrueAzimuthBounds[] = {
    {1000, 0.1, 6.3469, -0.5205, -0.0306, 5.8603},
    {5000, 0.11, 30.0062, -111.9058, -0.1169, -76.727},
    {10000, 0.16, 45.0163, 153.9757, -0.2364, -116.3904},
    {15000, 0.33, 30.2103, 102.3962, -0.1478, -42.0643},
    {18000, 0.88, -13.2717, -71.323, 0.623, 95.4505},
    {19000, 1.8, 4.5106, -108.3066, 1.807, 78.3917},
    {19500, 3.7, 1.8666, 159.1978, 1.2897, -17.3222},
    {19900, 16, -7.6007, 177.16, 7.0005, -3.7817},
};

const AzimuthBound* boundFor(double distanceMetres) {
  for (const AzimuthBound& bound : kTrueAzimuthBounds)
    if (distanceMetres < bound.upToKm * 1000) return &bound;
  return nullptr;
}

double azimuthError(double fromLat, double fromLon, double toLat, double toLon, double exact) {
  return std::fabs(std::remainder(RkLocationGetAzimuth(at(fromLat, fromLon), at(toLat, toLon)) - exact, 360.0));
}

TEST(Geodesy, AzimuthErrorReachesButNeverPassesTheBoundOfItsDistance) {
  std::ostringstream script;
  script << std::setprecision(10) << "from geographiclib.geodesic import Geodesic\n";
  for (const AzimuthBound& b : kTrueAzimuthBounds)
    script << "g = Geodesic.WGS84.Inverse(" << b.fromLat << "," << b.fromLon << "," << b.toLat << "," << b.toLon
           << ")\nprint('%.3f %.9f' % (g['s12'], g['azi1'] % 360))\n";
  std::vector<std::vector<double>> exact = runOracle(script.str());
  ASSERT_EQ(exact.size(), std::size(kTrueAzimuthBounds)) << "python3-geographiclib under " << QUOR_DEBIAN_PYTHON;
  double below = 0;
  for (std::size_t i = 0; i < std::size(kTrueAzimuthBounds); ++i) {
    const AzimuthBound& b = kTrueAzimuthBounds[i];
    SCOPED_TRACE(testing::Message() << "up to " << b.upToKm << " km");
    ASSERT_EQ(exact[i].size(), 2u);
    EXPECT_GE(exact[i][0], below * 1000);
    EXPECT_LT(exact[i][0], b.upToKm * 1000);
    double error = azimuthError(b.fromLat, b.fromLon, b.toLat, b.toLon, exact[i][1]);
    EXPECT_LE(error, b.degrees);
    EXPECT_GT(error, b.degrees * 0.9) << "the bound is not reached: the formula changed";
    below = b.upToKm;
  }
}

TEST(Geodesy, AzimuthErrorOfRandomPairsStaysWithinTheBoundOfTheirDistance) {
  // Points spread evenly over the sphere (uniform in the sine of the latitude).
  std::vector<std::vector<double>> pairs = runOracle(
      "import math, random\n"
      "from geographiclib.geodesic import Geodesic\n"
      "random.seed(94)\n"
      "for i in range(4000):\n"
      "  p = [math.degrees(math.asin(random.uniform(-1, 1))), random.uniform(-180, 180),\n"
      "       math.degrees(math.asin(random.uniform(-1, 1))), random.uniform(-180, 180)]\n"
      "  g = Geodesic.WGS84.Inverse(*p)\n"
      "  print('%.9f %.9f %.9f %.9f %.3f %.9f' % tuple(p + [g['s12'], g['azi1'] % 360]))\n");
  ASSERT_EQ(pairs.size(), 4000u) << "python3-geographiclib under " << QUOR_DEBIAN_PYTHON;
  int beyondTheTable = 0;
  for (const std::vector<double>& p : pairs) {
    ASSERT_EQ(p.size(), 6u);
    const AzimuthBound* bound = boundFor(p[4]);
    if (!bound) {
      ++beyondTheTable;
      continue;
    }
    EXPECT_LE(azimuthError(p[0], p[1], p[2], p[3], p[5]), bound->degrees)
        << p[0] << "," << p[1] << " -> " << p[2] << "," << p[3] << " (" << p[4] / 1000 << " km)";
  }
  EXPECT_LT(beyondTheTable, 20);  // few pairs lie within 100 km of each other's antipode
}

}  // namespace
