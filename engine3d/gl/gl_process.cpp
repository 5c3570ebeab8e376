/*
 * Keeps one off-screen OpenGL context for the process and lets texture images outlive it.
 * l3d_start makes the context and a zeroed 16-bit colour buffer, resolves the GL entry points if
 * that has not succeeded yet, then either forgets the listed images or uploads them again from
 * their kept pixels. Drawing and uploading depend on makeCurrent, which refuses until context,
 * buffer and entry points are all present. Each start raises a generation number, and uploadedHere
 * compares it with the one stored in an image to tell live names from stale ones.
 */
#include "gl_process.h"

#include <GL/osmesa.h>

#include <cstdlib>

#include "lumi3d/lumi3d_api.h"

namespace l3d::gl {

Process& process() {
  static Process p;
  return p;
}

namespace {

// The lookup goes on after a miss, and a single null makes the result false. BlendEquation stays
// outside that test, so its pointer may be null while apiLoaded is true.
bool loadApi(Process& p) {
  bool ok = true;
#define L3D_GL_LOAD(ret, name, args)                                            \
  p.api.name = reinterpret_cast<ret(*) args>(OSMesaGetProcAddress("gl" #name)); \
  ok = ok && p.api.name != nullptr;
  L3D_GL_FUNCTIONS(L3D_GL_LOAD)
#undef L3D_GL_LOAD
  p.api.BlendEquation = reinterpret_cast<void (*)(GLenum)>(OSMesaGetProcAddress("glBlendEquation"));
  p.apiLoaded = ok;
  return ok;
}

uint16_t* newBuffer(int32_t width, int32_t height) {
  return static_cast<uint16_t*>(std::calloc(static_cast<size_t>(width) * height, 2));
}

void destroyContext(Process& p) {
  if (p.context) OSMesaDestroyContext(static_cast<OSMesaContext>(p.context));
  p.context = nullptr;
  std::free(p.buffer);
  p.buffer = nullptr;
}

}  // namespace

bool makeCurrent() {
  Process& p = process();
  if (!p.context || !p.buffer || !p.apiLoaded) return false;
  return OSMesaMakeCurrent(static_cast<OSMesaContext>(p.context), p.buffer, GL_UNSIGNED_SHORT_5_6_5, p.bufferWidth,
                           p.bufferHeight) == GL_TRUE;
}

void fitBuffer(int32_t width, int32_t height) {
  // A side that grows is rounded up to a multiple of 4: from 240, a width of 241 gives 244.
  Process& p = process();
  // Grow to the largest width and the largest height seen, so that a
  // frame of any earlier or later shape always fits.
  const int32_t w = width > p.bufferWidth ? ((width + 3) & ~3) : p.bufferWidth;
  const int32_t h = height > p.bufferHeight ? ((height + 3) & ~3) : p.bufferHeight;
  if (w == p.bufferWidth && h == p.bufferHeight) return;
  p.bufferWidth = w, p.bufferHeight = h;
  // Without a context only the size is recorded; l3d_start allocates the buffer from it.
  if (!p.context) return;
  uint16_t* fresh = newBuffer(w, h);
  if (!fresh) return;
  std::free(p.buffer);
  p.buffer = fresh;
  makeCurrent();
}

bool uploadImage(TextureImage* image) {
  Process& p = process();
  if (!makeCurrent()) return false;
  // Uploads repeat after a restart, and linking an image a second time would close the list into a
  // loop.
  if (!image->listed) {
    image->next = p.textures;
    p.textures = image;
    image->listed = true;
  }
  const GlApi& gl = p.api;
  // Older errors are drained first, so that the checks below answer for this upload alone.
  while (gl.GetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  gl.GenTextures(1, &name);
  if (gl.GetError() != GL_NO_ERROR) name = 0;
  image->name = name;
  image->context = p.contextGeneration;
  if (name == 0) return false;
  gl.BindTexture(GL_TEXTURE_2D, name);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, 0x812F /* GL_CLAMP_TO_EDGE */);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, 0x812F);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // One alpha bit is enough, because setTexel writes only 0 or 255.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB5_A1, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->pixels);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  return gl.GetError() == GL_NO_ERROR;
}

bool uploadedHere(const TextureImage* image) {
  return image->name != 0 && image->context == process().contextGeneration;
}

void unlistImage(TextureImage* image) {
  Process& p = process();
  // Walking the links rather than the nodes lets the head be removed like any other entry; an
  // image not in the list changes nothing.
  for (TextureImage** at = &p.textures; *at; at = &(*at)->next) {
    if (*at == image) {
      *at = image->next;
      break;
    }
  }
  image->listed = false;
  image->next = nullptr;
}

}  // namespace l3d::gl

using namespace l3d::gl;

extern "C" {

bool l3d_start(int32_t restart) {
  Process& p = process();
  // A second start without an end replaces the context instead of leaking it.
  destroyContext(p);
  p.context = OSMesaCreateContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
  ++p.contextGeneration;
  p.buffer = newBuffer(p.bufferWidth, p.bufferHeight);
  // makeCurrent refuses while apiLoaded is false, so the bind needed before the lookup is made
  // directly.
  if (p.context && !p.apiLoaded) {
    OSMesaMakeCurrent(static_cast<OSMesaContext>(p.context), p.buffer, GL_UNSIGNED_SHORT_5_6_5, p.bufferWidth,
                      p.bufferHeight);
    loadApi(p);
  }
  makeCurrent();
  if (restart == 0) {
    while (p.textures) unlistImage(p.textures);
    return true;
  }
  for (TextureImage* image = p.textures; image; image = image->next) {
    // The old name went with its context, so there is nothing to delete. The image is already
    // listed, so uploading leaves the chain being walked unchanged.
    image->name = 0;
    if (!uploadImage(image)) return false;
  }
  return true;
}

void l3d_end(void) { destroyContext(process()); }

}  // extern "C"
