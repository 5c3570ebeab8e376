// Fuzzes one of the three loaders (chosen at build time) with both the
// trailer rules of the OpenGL build and of the software build.
#include <cstddef>
#include <cstdint>

#include "lumi3d/lumi3d_api.h"
#include "recording_backend.h"
#include "test_allocator.h"

// Feeds the input to one loader and then uses the loaded object through the public API. The first
// byte sets the trailer and oversize-texture rules in the recorder's shared traits; this happens
// before loading on each run, so an earlier run's choice does not carry over. The remaining bytes
// form the file. The object is finalized even if loading fails, and an empty input is ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  l3dtest::recorder().traits.readsTrailers = (data[0] & 1) != 0;
  l3dtest::recorder().traits.textureOversizeKeepsOld = (data[0] & 2) != 0;
  l3dtest::TestAllocator alloc;
  l3dtest::MemoryStream stream(std::vector<uint8_t>(data + 1, data + size));
#if defined(FUZZ_MTRA)
  ActTable t;
  ActTable_initialize(&t, &alloc);
  if (ActTable_loadMtraData(&t, &stream)) {
    Atrans3i m;
    for (int32_t a = 0; a < ActTable_getNumActions(&t) && a < 4; ++a) {
      const int32_t frames = ActTable_getNumFrames(&t, a);
      // The frames asked for include -1, the frame count itself and 65536 beyond it, besides the
      // start and middle.
      for (int32_t b = 0; b < t.numBones && b < 8; ++b)
        for (int32_t f : {-1, 0, frames / 2, frames, frames + 65536}) ActTable_getBone(&t, a, b, f, &m);
      ActTable_getPattern(&t, a, frames / 3);
    }
  }
  ActTable_finalize(&t);
#elif defined(FUZZ_MBAC)
  Figure f;
  Figure_initialize(&f, &alloc);
  if (Figure_loadMbacData(&f, &stream)) {
    Render r;
    Render_initialize(&r, &alloc);
    static uint16_t frame[32 * 32];
    Render_setVram(&r, 32, 32, 32, frame);
    Render_setAttribute(&r, 15);
    Figure_setPattern(&f, 0xFFFFFFFFu);
    Render_drawFigure(&r, &f);
    Render_flush(&r);
    Render_finalize(&r);
  }
  Figure_finalize(&f);
#else
  Texture t;
  Texture_initialize(&t, &alloc);
  Texture_loadBmpData(&t, &stream, data[0] >> 7);
  Texture_finalize(&t);
#endif
  return 0;
}
