#include "gl_context.h"

#include <GL/osmesa.h>

namespace m3g {

namespace {

struct GlContext {
    OSMesaContext context = nullptr;
    GlApi api;
    bool tried = false, loaded = false;
};

GlContext& glContext() {
    static GlContext c;
    return c;
}

bool loadApi(GlApi& api) {
    bool ok = true;
#define M3G_GL_LOAD(ret, name, args)                                                     \
    api.name = reinterpret_cast<ret(*) args>(OSMesaGetProcAddress("gl" #name));          \
    ok = ok && api.name != nullptr;
    M3G_GL_FUNCTIONS(M3G_GL_LOAD)
#undef M3G_GL_LOAD
    return ok;
}

}  // namespace

const GlApi* glCurrentOn(std::uint32_t* argb, std::int32_t width, std::int32_t height) {
    GlContext& c = glContext();
    if (!c.tried) {
        c.tried = true;
        // BGRA bytes are 0xAARRGGBB words on a little-endian host.
        c.context = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
    }
    if (!c.context || !argb || width <= 0 || height <= 0) return nullptr;
    if (OSMesaMakeCurrent(c.context, argb, GL_UNSIGNED_BYTE, width, height) != GL_TRUE) return nullptr;
    // The buffer's first row is the top one of the picture.
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    if (!c.loaded) c.loaded = loadApi(c.api);
    return c.loaded ? &c.api : nullptr;
}

}  // namespace m3g
