// The handset's distance and azimuth formula (see geodesy.h).
#include "device/location/geodesy.h"

#include <cmath>

namespace quor::location {

namespace {

// Turns two latitude and longitude pairs into one distance or one bearing, keeping nothing between
// calls. termsOf does the shared preparation in radians, with both radii taken at the mean
// latitude. The distance blends those radii into one, while the azimuth uses just the latitudes
// and the longitude difference.
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kEccentricitySquared = 0.0066943813168443;
constexpr double kEquatorialRadius = 6378137;
constexpr double kMeridianNumerator = 6335439.318830927;  // a(1 - e²)
constexpr double kPolarRatio = 0.9966471886696695;        // b / a
constexpr double kTwoPi = 6.283185307179586;

struct Terms {
  double phi1, phi2, deltaPhi, deltaLambda, meridianRadius, primeVerticalRadius;
};

// The differences keep their sign: the azimuth needs it to tell east from west, and the distance
// takes absolute values itself.
Terms termsOf(const CoordinatesBlock& from, const CoordinatesBlock& to) {
  Terms t;
  t.phi1 = from.latitude * kDegreesToRadians;
  t.phi2 = to.latitude * kDegreesToRadians;
  double lambda1 = from.longitude * kDegreesToRadians, lambda2 = to.longitude * kDegreesToRadians;
  double meanPhi = (t.phi1 + t.phi2) * 0.5;
  t.deltaPhi = t.phi2 - t.phi1;
  t.deltaLambda = lambda2 - lambda1;
  double sinMean = std::sin(meanPhi);
  double w2 = 1 - kEccentricitySquared * sinMean * sinMean;
  // The first power of W², as the handset has it (not W³).
  t.meridianRadius = kMeridianNumerator / w2;
  t.primeVerticalRadius = kEquatorialRadius / std::sqrt(w2);
  return t;
}

}  // namespace

double RkLocationGetDistance(const CoordinatesBlock& from, const CoordinatesBlock& to) {
  Terms t = termsOf(from, to);
  // Equal points must leave here, since the weighted radius below would divide 0 by 0.
  if (t.deltaPhi == 0 && t.deltaLambda == 0) return 0;
  double dPhi = std::fabs(t.deltaPhi), dLambda = std::fabs(t.deltaLambda);
  // A pure north-south move has dLambda 0 and so gets the meridian radius alone.
  double radius = (dLambda * t.primeVerticalRadius + dPhi * t.meridianRadius) / (dLambda + dPhi);
  double sinHalfPhi = std::sin(dPhi / 2), sinHalfLambda = std::sin(dLambda / 2);
  double h = std::sqrt(sinHalfPhi * sinHalfPhi + std::cos(t.phi1) * std::cos(t.phi2) * sinHalfLambda * sinHalfLambda);
  // Rounding can lift h just above 1, where asin gives NaN.
  if (h > 1) h = 1;
  return 2 * std::asin(h) * radius;
}

double RkLocationGetAzimuth(const CoordinatesBlock& from, const CoordinatesBlock& to) {
  Terms t = termsOf(from, to);
  double u1 = std::atan(kPolarRatio * std::tan(t.phi1));
  double u2 = std::atan(kPolarRatio * std::tan(t.phi2));
  double y = std::sin(t.deltaLambda) * std::cos(u2);
  double x = std::cos(u1) * std::sin(u2) - std::sin(u1) * std::cos(u2) * std::cos(t.deltaLambda);
  double alpha = std::atan2(y, x);
  // atan2 gives -π to π; due west along the equator yields -π/2, which becomes 270 degrees.
  if (alpha < 0) alpha += kTwoPi;
  double degrees = alpha * kRadiansToDegrees;
  // A tiny negative angle plus 2π rounds to exactly 360.
  return degrees >= 360 ? 0 : degrees;
}

}  // namespace quor::location
