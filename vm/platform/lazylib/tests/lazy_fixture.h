// The functions of lazy_library_test's own libraries: the fixture (lazy_fixture.c), and
// one that is not installed.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

long lazy_fixture_integers(long a, long b, long c, long d, long e, long f, long g, long h);
double lazy_fixture_doubles(double a, double b, double c, double d, double e, double f, double g, double h,
                            int scale);
double lazy_fixture_variadic(int count, ...);
int lazy_fixture_count(void);
int lazy_fixture_threaded(int x);
// Not in the fixture: its stub meets a library that lacks the function.
long lazy_fixture_absent(long x);

int lazy_absent_open(const char* name);
void* lazy_absent_pointer(int n);

#ifdef __cplusplus
}
#endif
