// java/lang/Math's rounding, square root and trigonometric functions by the
// fdlibm 5.3 algorithms, so that each result is bit for bit StrictMath's. They
// compute in the host's IEEE double arithmetic (53 bits, round to nearest; the
// build forbids contraction into fused multiply-add).
#pragma once

namespace quor {

double mathCeil(double x);
double mathFloor(double x);
// Correctly rounded, computed bit by bit on the integer significand.
double mathSqrt(double x);
double mathSin(double x);
double mathCos(double x);
double mathTan(double x);

// x = n*pi/2 + y[0] + y[1], |y[0] + y[1]| <= pi/4; returns n (its low bits matter).
int remPio2(double x, double y[2]);
// Reduction of a large argument given as nx 24-bit pieces x[i] * 2^(e0 - 24*i);
// prec 0..3 asks for about 24, 53, 64 or 113 bits in y[0] (and y[1], y[2]: three
// elements for prec 3). sin, cos and tan use prec 2. Returns n mod 8.
int kernelRemPio2(const double* x, double* y, int e0, int nx, int prec);
// Kernels on |x| <= pi/4 with y the tail of x.
double kernelSin(double x, double y, int iy);  // iy 0: y is taken as zero
double kernelCos(double x, double y);
// k 1: tan, -1: -1/tan. A cotangent of a remainder below 2^-28 still takes y into
// account (-1/(x+y) to full precision), as StrictMath does.
double kernelTan(double x, double y, int k);

double mathFabs(double x);
double mathScalbn(double x, int n);
double mathCopysign(double x, double y);

}  // namespace quor
