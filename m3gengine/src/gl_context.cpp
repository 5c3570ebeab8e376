#include "gl_context.h"

#include <GL/osmesa.h>
#include <dlfcn.h>

namespace m3g {

namespace {

// Mesa (and the LLVM it draws in) is opened at the first render, not at program start,
// so that a program that never renders pays nothing for it.
struct OsMesa {
  decltype(&OSMesaCreateContextExt) createContext = nullptr;
  decltype(&OSMesaMakeCurrent) makeCurrent = nullptr;
  decltype(&OSMesaPixelStore) pixelStore = nullptr;
  decltype(&OSMesaGetProcAddress) getProcAddress = nullptr;
};

bool openOsMesa(OsMesa& m) {
  void* library = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_LOCAL);
  if (!library) library = dlopen("libOSMesa.so", RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  m.createContext = reinterpret_cast<decltype(m.createContext)>(dlsym(library, "OSMesaCreateContextExt"));
  m.makeCurrent = reinterpret_cast<decltype(m.makeCurrent)>(dlsym(library, "OSMesaMakeCurrent"));
  m.pixelStore = reinterpret_cast<decltype(m.pixelStore)>(dlsym(library, "OSMesaPixelStore"));
  m.getProcAddress = reinterpret_cast<decltype(m.getProcAddress)>(dlsym(library, "OSMesaGetProcAddress"));
  return m.createContext && m.makeCurrent && m.pixelStore && m.getProcAddress;
}

struct GlContext {
  OsMesa mesa;
  OSMesaContext context = nullptr;
  GlApi api;
  bool tried = false, loaded = false;
  const std::uint32_t* buffer = nullptr;
  std::int32_t width = 0, height = 0;
};

GlContext& glContext() {
  static GlContext c;
  return c;
}

bool loadApi(const OsMesa& mesa, GlApi& api) {
  bool ok = true;
#define M3G_GL_LOAD(ret, name, args)                                         \
  api.name = reinterpret_cast<ret(*) args>(mesa.getProcAddress("gl" #name)); \
  ok = ok && api.name != nullptr;
  M3G_GL_FUNCTIONS(M3G_GL_LOAD)
#undef M3G_GL_LOAD
  return ok;
}

}  // namespace

const GlApi* glCurrentOn(std::uint32_t* argb, std::int32_t width, std::int32_t height, bool* sameBuffer) {
  GlContext& c = glContext();
  if (!c.tried) {
    c.tried = true;
    // BGRA bytes are 0xAARRGGBB words on a little-endian host.
    if (openOsMesa(c.mesa)) c.context = c.mesa.createContext(OSMESA_BGRA, 24, 0, 0, nullptr);
  }
  if (!c.context || !argb || width <= 0 || height <= 0) return nullptr;
  if (c.mesa.makeCurrent(c.context, argb, GL_UNSIGNED_BYTE, width, height) != GL_TRUE) return nullptr;
  // The buffer's first row is the top one of the picture.
  c.mesa.pixelStore(OSMESA_Y_UP, 0);
  if (!c.loaded) c.loaded = loadApi(c.mesa, c.api);
  *sameBuffer = c.buffer == argb && c.width == width && c.height == height;
  c.buffer = argb, c.width = width, c.height = height;
  return c.loaded ? &c.api : nullptr;
}

}  // namespace m3g
