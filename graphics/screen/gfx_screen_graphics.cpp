/*
 * Starts and stops the graphics module, builds screen graphics directly over the LCD frame's
 * pixels, and decodes images with the first registered decoder that recognises the data. A screen
 * record holds its context, surface and a copy of the frame descriptor in one allocation, and the
 * first record created becomes the current one. Starting the module clears the current pointer and
 * the stop drops it without freeing, so records are created after the start and destroyed before
 * the stop.
 */
#include "graphics/screen/gfx_screen_graphics.h"

#include <cstring>

#include "graphics/backend/gfx_primitive_table.h"
#include "graphics/context/gfx_font_hooks.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/vm_word.h"

namespace {

bool gInitialized = false;
GfxScreenGraphics* gCurrent = nullptr;
const GfxImageDecoder* gDecoders[kGfxDecoderSlots] = {};

// Drawing succeeds on it and nothing shows. Static data of the program lies low.
std::uint32_t gFallbackPixel = 0;

LcdFrameDescriptor fallbackFrame() {
  return LcdFrameDescriptor{32, 1, 1, 1, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, quor::toVmWord(&gFallbackPixel), 0};
}

}  // namespace

std::int32_t GfxInitialize() {
  nxc_printf("Pixel format is %s\n", GfxPixelFormatName(GFX_FORMAT_RGB555));
  if (gInitialized) return 0;
  GfxRasterInit();
  if (auto reset = GfxGetFontEngineHooks().resetTextCache) reset();
  gCurrent = nullptr;
  gInitialized = true;
  return 1;
}

void GfxTerminate() {
  if (!gInitialized) return;
  if (auto terminate = GfxGetFontEngineHooks().terminate) terminate();
  GfxDecoderClear();
  gCurrent = nullptr;
  gInitialized = false;
}

bool GfxIsInitialized() { return gInitialized; }

GfxScreenGraphics* GfxScreenGraphicsCreate(std::int32_t screen) {
  if (screen != 0) return nullptr;
  auto* record = static_cast<GfxScreenGraphics*>(PsaiMemoryAlloc(sizeof(GfxScreenGraphics)));
  if (!record) return nullptr;
  // The real-frame path never writes flags, so this zeroing is what keeps the fallback bit clear
  // there.
  std::memset(record, 0, sizeof *record);
  const LcdFrameDescriptor* frame = PsaiScreenGetFrame(0);
  if (frame) {
    record->frame = *frame;
  } else {
    record->frame = fallbackFrame();
    record->flags = kGfxScreenFallbackFrame;
  }
  const LcdFrameDescriptor& f = record->frame;
  std::uint32_t format = GfxFormatFromMasks(f.bitsPerPixel, f.alphaMask, f.redMask, f.greenMask, f.blueMask);
  // A row shorter than the width would put rows over each other and the last past the frame.
  if (format == GFX_FORMAT_UNKNOWN || f.rowLength < f.width ||
      !GfxSurfaceCreate(&record->surface, format, f.width, f.height, quor::fromVmWord<void>(f.pixels), 0, nullptr)) {
    PsaiMemoryFree(record);
    return nullptr;
  }
  // The surface was created from the width alone. If a frame is 240 wide with a rowLength of 256,
  // row 1 starts at pixel 256, not 240.
  GfxSurfaceSetRowLength(&record->surface, f.rowLength);
  GfxContextInit(&record->context, &record->surface);
  if (!gCurrent) gCurrent = record;
  return record;
}

void GfxScreenGraphicsDestroy(GfxScreenGraphics* record) {
  // A fallback record is left untouched, so it stays allocated and, if it was current, stays
  // current.
  if (!record || (record->flags & kGfxScreenFallbackFrame)) return;
  if (gCurrent == record) gCurrent = nullptr;
  GfxContextFree(&record->context);
  GfxSurfaceFree(&record->surface);
  PsaiMemoryFree(record);
}

void GfxScreenGraphicsSelect(GfxScreenGraphics* record) {
  GfxContextReset(&record->context);
  gCurrent = record;
}

GfxScreenGraphics* GfxScreenGraphicsGet() { return gCurrent; }

std::int32_t GfxScreenRepaint(GfxScreenGraphics* record) {
  PsaiScreenRefresh(record ? &record->frame : nullptr);
  return 0;
}

std::int32_t GfxDecoderRegister(const GfxImageDecoder* decoder) {
  if (!decoder) return 0;
  for (const GfxImageDecoder*& slot : gDecoders) {
    // Occupied slots have no gaps, so a repeat is met before the first empty slot and returns 1
    // without taking another.
    if (slot == decoder) return 1;
    if (!slot) {
      slot = decoder;
      return 1;
    }
  }
  return 0;
}

void GfxDecoderUnregister(const GfxImageDecoder* decoder) {
  if (!decoder) return GfxDecoderClear();
  for (std::int32_t i = 0; i < kGfxDecoderSlots; ++i) {
    if (gDecoders[i] != decoder) continue;
    // Closing the gap keeps the probe order and matters to GfxImageDecode, which stops at the
    // first empty slot: A, B, C without A becomes B, C.
    for (std::int32_t j = i; j + 1 < kGfxDecoderSlots; ++j) gDecoders[j] = gDecoders[j + 1];
    gDecoders[kGfxDecoderSlots - 1] = nullptr;
    return;
  }
}

void GfxDecoderClear() {
  for (const GfxImageDecoder*& slot : gDecoders) slot = nullptr;
}

const GfxImageDecoder* GfxDecoderAt(std::int32_t slot) {
  return slot >= 0 && slot < kGfxDecoderSlots ? gDecoders[slot] : nullptr;
}

std::int32_t GfxImageDecode(GfxSurface** result, const std::uint8_t* data, std::int32_t length) {
  if (!result || !data) return kGfxDecodeBadArgument;
  for (const GfxImageDecoder* decoder : gDecoders) {
    if (!decoder) break;
    GfxImageProbeInfo info{};
    // The first match is final: if its decode fails, that result is returned and no later decoder
    // is tried.
    if (decoder->probe(&info, data, length) == 1) return decoder->decode(result, data, length);
  }
  return kGfxDecodeNoDecoder;
}
