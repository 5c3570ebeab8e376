// The outside library of lazy_library_test: functions of several shapes of argument
// list, so that the test sees each one's arguments arrive through a stub's first call.
#include "lazy_fixture.h"

#include <stdarg.h>

long lazy_fixture_integers(long a, long b, long c, long d, long e, long f, long g, long h) {
  return a + 10 * b + 100 * c + 1000 * d + 10000 * e + 100000 * f + 1000000 * g + 10000000 * h;
}

double lazy_fixture_doubles(double a, double b, double c, double d, double e, double f, double g, double h,
                            int scale) {
  return (a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h) * scale;
}

// Reads its doubles through va_arg, which relies on the vector count in %al.
double lazy_fixture_variadic(int count, ...) {
  va_list args;
  va_start(args, count);
  double sum = 0;
  for (int i = 0; i < count; ++i) sum += va_arg(args, double) * (i + 1);
  va_end(args);
  return sum;
}

static int calls;
int lazy_fixture_count(void) { return ++calls; }

int lazy_fixture_threaded(int x) { return x * 3; }
