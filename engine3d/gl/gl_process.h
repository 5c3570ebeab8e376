// Process-wide state of the OpenGL back end: one OSMesa context, its colour
// buffer and the list of uploaded texture images.
#pragma once

#include <cstdint>
#include <vector>

#include "gl_api.h"

namespace l3d::gl {

// The image of one texture, owned by this library (not by the texture's
// allocator), so that the process-wide list never points into memory that a
// caller may reuse between runs.
struct TextureImage {
  TextureImage* next;
  uint8_t* pixels;        // R, G, B, A per texel of the rounded size
  int32_t width, height;  // rounded up to powers of two, at least 4
  uint32_t name;          // 0 until the first upload succeeded
  uint32_t context;       // the context generation that name belongs to
  int32_t log2Width, log2Height;
  bool listed;
};

struct Process {
  void* context = nullptr;
  // Counts the contexts made: a texture name is valid only in the context it was made
  // in, and a later context may hand the same number to another texture.
  uint32_t contextGeneration = 0;
  uint16_t* buffer = nullptr;
  int32_t bufferWidth = 240, bufferHeight = 320;
  GlApi api;
  bool apiLoaded = false;
  TextureImage* textures = nullptr;
  std::vector<uint16_t> scratch;  // the frame on its way into GL
};

Process& process();
// Makes the OSMesa context current on the colour buffer; false without one.
bool makeCurrent();
// Grows the colour buffer so that it holds a frame of the given size.
void fitBuffer(int32_t width, int32_t height);
bool uploadImage(TextureImage* image);
// Whether the image's GL name belongs to the current context.
bool uploadedHere(const TextureImage* image);
void unlistImage(TextureImage* image);

}  // namespace l3d::gl
