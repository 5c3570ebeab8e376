/*
 * Under one lock, a stub's first call opens its library, finds the symbol and stores the address
 * in the slot. The library's state keeps the outcome, so a failed opening is not retried. A failed
 * binding leaves the slot unfilled, so the next call tries to bind again.
 */
#include "vm/platform/lazylib/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

namespace {

// Never freed, so stubs called while the program exits still find a live mutex.
std::mutex& bindLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// The soname to open: the library's own, or a file that does not exist when a test
// lists the soname in QUOR_TEST_MISSING_LIBRARIES.
std::string fileToOpen(const char* soname) {
  const char* missing = std::getenv("QUOR_TEST_MISSING_LIBRARIES");
  std::string name = soname;
  if (missing) {
    // The added commas make only whole names match: libfoo.so.1 is not found in a list that holds
    // libfoo.so.10.
    std::string list = std::string(",") + missing + ",";
    if (list.find("," + name + ",") != std::string::npos) return name + ".missing";
  }
  return name;
}

void open(LazyLibrary* library) {
  std::string file = fileToOpen(library->soname);
  void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    std::fprintf(stderr, "The library %s cannot be loaded (%s): %s\n", library->soname,
                 reason ? reason : "unknown reason", library->feature);
    __atomic_store_n(&library->state, -1, __ATOMIC_RELEASE);
    return;
  }
  library->handle = handle;
  // Stored after handle, so a thread that acquires state 1 also sees the handle.
  __atomic_store_n(&library->state, 1, __ATOMIC_RELEASE);
}

}  // namespace

void* LazyLibraryBind(const LazySymbol* symbol) {
  std::lock_guard<std::mutex> hold(bindLock());
  LazyLibrary* library = symbol->library;
  if (library->state == 0) open(library);
  if (library->state != 1) return nullptr;
  void* function = dlsym(library->handle, symbol->name);
  if (!function) {
    // Later calls of the missing function come here again; the set limits the report to one per
    // symbol.
    static auto* reported = new std::unordered_set<const LazySymbol*>;
    if (reported->insert(symbol).second)
      std::fprintf(stderr, "The library %s has no function %s: %s\n", library->soname, symbol->name,
                   library->feature);
    return nullptr;
  }
  __atomic_store_n(symbol->slot, function, __ATOMIC_RELEASE);
  return function;
}

bool LazyLibraryIsOpen(const LazyLibrary& library) {
  return __atomic_load_n(&library.state, __ATOMIC_ACQUIRE) == 1;
}
