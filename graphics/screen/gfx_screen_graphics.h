// The graphics module's start and stop, the image decoder table, and the screen
// graphics: a drawing context over the GUI's LCD frame (or a 1 × 1 fallback frame
// when the GUI has none), which the virtual screen is flushed onto.
#pragma once

#include <cstdint>

#include "graphics/context/gfx_context.h"
#include "vm/platform/LcdFrameDescriptor.h"

constexpr std::uint32_t kGfxScreenFallbackFrame = 0x10000;

struct GfxScreenGraphics {
  GfxContext context;  // over the surface below, initialised in place
  GfxSurface surface;  // describes the frame's pixels in place
  std::uint32_t flags;
  LcdFrameDescriptor frame;
};

// 1 when it started the module, 0 when it was already started; traces the screen's
// pixel format on every call.
std::int32_t GfxInitialize();
void GfxTerminate();
bool GfxIsInitialized();

GfxScreenGraphics* GfxScreenGraphicsCreate(std::int32_t screen);
void GfxScreenGraphicsDestroy(GfxScreenGraphics* record);
void GfxScreenGraphicsSelect(GfxScreenGraphics* record);
GfxScreenGraphics* GfxScreenGraphicsGet();
// Has the GUI paint the main LCD window from the frame now, on the calling thread.
std::int32_t GfxScreenRepaint(GfxScreenGraphics* record);

// What a probe fills (the decoders' own Part gives the tags).
struct GfxImageProbeInfo {
  std::uint32_t kind;
  std::uint16_t width;
  std::uint16_t height;
  std::uint32_t bitsPerPixel;
};

struct GfxImageDecoder {
  std::int32_t (*probe)(GfxImageProbeInfo* info, const std::uint8_t* data, std::int32_t length);
  std::int32_t (*decode)(GfxSurface** result, const std::uint8_t* data, std::int32_t length);
};

constexpr std::int32_t kGfxDecoderSlots = 4;
constexpr std::int32_t kGfxDecodeNoDecoder = -3;
constexpr std::int32_t kGfxDecodeBadArgument = -4;

std::int32_t GfxDecoderRegister(const GfxImageDecoder* decoder);
// none empties the table.
void GfxDecoderUnregister(const GfxImageDecoder* decoder);
void GfxDecoderClear();
// The table in slot order (occupied slots first, then none).
const GfxImageDecoder* GfxDecoderAt(std::int32_t slot);
std::int32_t GfxImageDecode(GfxSurface** result, const std::uint8_t* data, std::int32_t length);
