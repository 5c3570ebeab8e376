// The library handle and the export addresses are process-wide: the library stays loaded
// until the program ends, so a project's change of engine takes effect at the next start.
#include "gl3d/j3d/lumi3d_binding.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "device/handset/settings_readers.h"

namespace Lumi3DBinding {
namespace {

enum Export : int {
#define LUMI3D_EXPORT_ID(result, name, parameters, arguments) k_##name,
  LUMI3D_BOUND_EXPORTS(LUMI3D_EXPORT_ID)
#undef LUMI3D_EXPORT_ID
  kExportCount
};

const char* const kExportNames[kExportCount] = {
#define LUMI3D_EXPORT_NAME(result, name, parameters, arguments) #name,
    LUMI3D_BOUND_EXPORTS(LUMI3D_EXPORT_NAME)
#undef LUMI3D_EXPORT_NAME
};

char libraryName[64];
void* module;
void* addresses[kExportCount];
std::atomic<std::int32_t> loadedGeneration{0};

std::int32_t generationOf(const char* name) {
  if (std::strcmp(name, "lumi3d_v4_rgb555.dll") == 0) return 4;
  if (std::strcmp(name, "lumi3d_v3_rgb555.dll") == 0) return 3;
  return 0;
}

// The setting is read again before every attempt: a failed load is retried at the next call.
void load() {
  quor::Settings3dEngineLibraryName(libraryName, sizeof libraryName);
  char host[80];
  hostLibraryName(libraryName, host, sizeof host);
  module = dlopen(host, RTLD_NOW | RTLD_LOCAL);
  loadedGeneration.store(generationOf(libraryName), std::memory_order_relaxed);
}

void* address(Export e) {
  if (!module) load();
  if (!addresses[e] && module) addresses[e] = dlsym(module, kExportNames[e]);
  return addresses[e];
}

template <typename R>
R missing() {
  if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace

void hostLibraryName(const char* logicalName, char* out, std::size_t size) {
  std::size_t n = std::strlen(logicalName);
  if (n >= 4 && std::strcmp(logicalName + n - 4, ".dll") == 0) n -= 4;
  std::snprintf(out, size, "%.*s.so", static_cast<int>(n), logicalName);
}

#define LUMI3D_DEFINE_FORWARDER(result, name, parameters, arguments)                 \
  result name parameters {                                                           \
    using Function = result(*) parameters;                                           \
    auto function = reinterpret_cast<Function>(address(k_##name));                  \
    if (!function) return missing<result>();                                         \
    return function arguments;                                                       \
  }
LUMI3D_FORWARDED_EXPORTS(LUMI3D_DEFINE_FORWARDER)
#undef LUMI3D_DEFINE_FORWARDER

// Generation 3 (the software build) needs no start; generation 4 starts only through the
// library's own export; any other library never starts.
bool l3d_start(std::int32_t restart) {
  auto function = reinterpret_cast<bool (*)(std::int32_t)>(address(k_l3d_start));
  std::int32_t g = generation();
  if (function && g >= 4) return function(restart);
  return g == 3;
}

std::int32_t generation() { return loadedGeneration.load(std::memory_order_relaxed); }

std::int32_t figureTextureCount(const Figure* figure) {
  if (!module) load();
  if (generation() == 0 || !figure) return 0;
  return figure->numTextures;
}

}  // namespace Lumi3DBinding
