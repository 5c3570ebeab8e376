// Shared libraries opened when the program first calls into them. A program that links
// one of the quor_lazy_* libraries gets, for each function of the outside library it
// uses, a stub of the same name (one line of that library's list, <library>.functions,
// which make_lazy_stubs.cmake turns into the stubs); the program links no longer against
// the library itself. The first call of any stub opens the library by its Debian soname
// (dlopen), finds the function (dlsym) and keeps it in the stub's slot; later calls go
// straight to it. A run that never calls into a library never maps it. On x86-64 the
// stubs are assembly (lazy_stub.inc) that serves any signature; elsewhere, or with
// QUOR_PORTABLE_LAZY_BINDER, C++ wrappers (lazy_wrapper.h).
//
// When the library cannot be opened, or lacks the function, one line on standard error
// names the library, the reason and what the run cannot do, and the call returns the
// failure value its line in the list gives (0, a null pointer, the library's own error
// code, or a text), so that the caller reports the error as it reports any failure of
// that library.
//
// Test-only environment: QUOR_TEST_MISSING_LIBRARIES="libfoo.so.1,libbar.so.2" makes
// the loader open "<soname>.missing" in place of each soname listed, a file that does
// not exist, so that a test meets the missing-library path on a machine that has them.
//
// The library's code and data lie high in the address space, like every mapping that
// dlopen makes: their addresses live in the stubs' slots and never in a VM word. The
// stubs themselves are the program's own code, low like the rest of it.
#pragma once

#include <cstdint>

extern "C" {

// One outside library; the assembly form lays its fields out in LAZY_LIBRARY (lazy_stub.inc).
struct LazyLibrary {
  const char* soname;   // "libfreetype.so.6"
  const char* feature;  // what a run cannot do without it: "text cannot be drawn"
  void* handle;         // set once the library is open
  std::intptr_t state;  // 0 not tried yet, 1 open, -1 cannot be opened
};

// One function of a library; laid out by LAZY_SYMBOL in the assembly form.
struct LazySymbol {
  void** slot;               // the address the stub jumps through
  const char* name;
  LazyLibrary* library;
  std::intptr_t failure;     // returned by every call when the function cannot be had
};

// Called by a stub's first call: the function's address, written to its slot, or null
// when the library or the function is missing (reported once per library or function).
void* LazyLibraryBind(const LazySymbol* symbol);

}  // extern "C"

// Whether the library is open now (tests and benchmarks; no call opens it).
bool LazyLibraryIsOpen(const LazyLibrary& library);
