// The stubs of the test's own libraries: the fixture, and one that is not installed.
#include "vm/platform/lazylib/lazy_stub.inc"

LAZY_LIBRARY fixture, "liblazy_fixture.so", "the fixture's functions cannot be called"
LAZY_SYMBOL lazy_fixture_integers
LAZY_SYMBOL lazy_fixture_doubles
LAZY_SYMBOL lazy_fixture_variadic
LAZY_SYMBOL lazy_fixture_count
LAZY_SYMBOL lazy_fixture_threaded
LAZY_SYMBOL lazy_fixture_absent, -5
