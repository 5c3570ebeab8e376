// The image porting functions (see rk_image.h).
#include "graphics/image/rk_image.h"

#include <cstring>

#include "graphics/backend/gfx_blit.h"
#include "graphics/context/gfx_primitives.h"
#include "graphics/image/img_decode_results.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Turns encoded bytes, pixel arrays and regions of other images into surfaces handed out as
// handles, and copies pixels back out. A creation function sets the code to success first; its
// failing exits go through fail, which stores the reason and yields the invalid handle. A token
// gives back an existing image instead: its handle is entered in gIssuedTokens, and creation from
// data removes the entry as it returns the handle. The table holds bare handles, so adding or
// removing an entry neither copies nor frees a surface.
constexpr std::int32_t kIssuedTokenSlots = 8;
// Handles issued in a token and not yet taken by an image; 0 marks a free slot.
VM_BSS RkImageHandle gIssuedTokens[kIssuedTokenSlots];

bool takeIssuedToken(RkImageHandle image) { return image != 0 && ImageHandleTokenRevoke(image); }

bool isHandleToken(const std::uint8_t* data, std::int32_t size) {
  // The size test has to come first: it keeps the comparison here, and later tokenHandle, inside
  // the data.
  return size >= kImageHandleTokenBytes && std::memcmp(data, kImageHandleTokenPrefix, kImageHandleTokenPrefixLength) == 0;
}

RkImageHandle tokenHandle(const std::uint8_t* token) {
  // Skips the prefix and the zero byte, so the handle starts at index 22. Bytes 78 56 34 12 (hex)
  // give 0x12345678.
  const std::uint8_t* p = token + kImageHandleTokenPrefixLength + 1;
  return static_cast<RkImageHandle>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                    std::uint32_t{p[3]} << 24);
}

RkImageHandle fail(std::int32_t* code, std::int32_t value) {
  *code = value;
  return kRkInvalidHandle;
}

// Reads height rows of the region, each written at argb and argb then moved by scanLength.
void readRows(const GfxSurface* surface, std::uint32_t* argb, std::int32_t scanLength, const RkRect* region,
              bool opaque) {
  for (std::int32_t row = 0; row < region->height; ++row) {
    // The product is taken in 64 bits so that a large row times scanLength can't overflow; a
    // negative scanLength steps towards lower addresses.
    std::uint32_t* at = argb + std::int64_t{row} * scanLength;
    GfxSurfaceReadArgb(at, 0, surface, region->x, region->y + row, region->width, 1);
    // Runs after the row is read, since the read fills in the alpha byte too: 0x12abcdef becomes
    // 0xffabcdef.
    if (opaque)
      for (std::int32_t i = 0; i < region->width; ++i) at[i] |= 0xFF000000u;
  }
}

void getRgb(RkImageHandle image, std::uint32_t* argb, std::int32_t scanLength, const RkRect* region, bool opaque) {
  const GfxSurface* surface = RkImageFromHandle(image);
  // A request that can't be met leaves argb untouched and reports nothing to the caller.
  if (!surface || !argb || !region || region->width <= 0 || region->height <= 0) return;
  readRows(surface, argb, scanLength, region, opaque);
}

}  // namespace

void ImageHandleTokenBuild(RkImageHandle image, std::uint8_t token[kImageHandleTokenBytes]) {
  std::memcpy(token, kImageHandleTokenPrefix, kImageHandleTokenPrefixLength);
  token[kImageHandleTokenPrefixLength] = 0;
  auto value = static_cast<std::uint32_t>(image);
  for (int i = 0; i < 4; ++i) token[kImageHandleTokenPrefixLength + 1 + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool ImageHandleTokenIssue(RkImageHandle image) {
  // Zero would look like a free slot, so it can't be stored.
  if (image == 0 || image == kRkInvalidHandle) return false;
  for (RkImageHandle& slot : gIssuedTokens)
    if (slot == 0) {
      // Duplicates aren't looked for: a handle issued twice holds two slots and can be taken
      // twice.
      slot = image;
      return true;
    }
  return false;
}

bool ImageHandleTokenHasRoom() {
  for (RkImageHandle slot : gIssuedTokens)
    if (slot == 0) return true;
  return false;
}

bool ImageHandleTokenRevoke(RkImageHandle image) {
  // Without the test against 0, revoking 0 would match a free slot and report success. Only the
  // first match is cleared.
  for (RkImageHandle& slot : gIssuedTokens)
    if (slot == image && image != 0) {
      slot = 0;
      return true;
    }
  return false;
}

void ImageHandleTokenClearAll() {
  for (RkImageHandle& slot : gIssuedTokens) slot = 0;
}

RkImageHandle RkImageCreateFromData(const std::uint8_t* data, std::int32_t size, std::int32_t* code) {
  *code = kRkImageOk;
  if (!data || size <= 0) return fail(code, kRkImageFailed);
  if (isHandleToken(data, size)) {
    RkImageHandle image = tokenHandle(data);
    // A token whose handle isn't in the table falls through and is decoded like any other bytes.
    if (takeIssuedToken(image)) return image;
  }
  GfxSurface* surface = nullptr;
  std::int32_t result = GfxImageDecode(&surface, data, size);
  // Success without a surface isn't accepted; it ends in the general failure below.
  if (result == 0 && surface) return RkImageToHandle(surface);
  if (result == kImgDecodeUndecodable) return fail(code, kRkImageUndecodable);
  if (result == kImgDecodeNoMemory) return fail(code, kRkImageNoMemory);
  return fail(code, kRkImageFailed);
}

RkImageHandle RkImageCreateFromArgb(const std::uint32_t* argb, std::int32_t width, std::int32_t height,
                                    std::int32_t processAlpha, std::int32_t* code) {
  *code = kRkImageOk;
  std::uint32_t format = processAlpha == 1 ? GFX_FORMAT_ARGB8888 : GFX_FORMAT_RGB888;
  // A null array leaves surface null and so shares the exit and code of a failed creation.
  GfxSurface* surface = argb ? GfxSurfaceCreate(nullptr, format, width, height, nullptr, 0, nullptr) : nullptr;
  if (!surface) return fail(code, kRkImageNoMemory);
  GfxSurfaceWriteArgb(argb, width, surface, 0, 0, width, height);
  return RkImageToHandle(surface);
}

RkImageHandle RkImageCreateTransformed(RkImageHandle source, std::int32_t opaque, const RkRect* region,
                                       std::int32_t javaTransform, std::int32_t* code) {
  *code = kRkImageOk;
  const GfxSurface* from = RkImageFromHandle(source);
  // The range check guards the table lookup below, which uses javaTransform as its index.
  if (!from || !region || javaTransform < 0 || javaTransform >= static_cast<std::int32_t>(kGfxTransformCount))
    return fail(code, kRkImageFailed);
  std::uint32_t engine = GfxJavaTransformTable[javaTransform];
  // The lowest bit of the engine's transform marks a turn that swaps the sides: a 3 × 2 region
  // then needs a 2 × 3 image.
  bool quarterTurn = engine & 1;
  std::int32_t width = quarterTurn ? region->height : region->width;
  std::int32_t height = quarterTurn ? region->width : region->height;
  std::uint32_t format = opaque ? GFX_FORMAT_RGB888 : GfxSurfaceGetFormat(from);
  // Judged by the new image's format, not the source's: an opaque copy of an indexed image is
  // RGB888 and takes no palette.
  bool indexed = format == GFX_FORMAT_INDEXED8;
  GfxSurface* surface =
      GfxSurfaceCreate(nullptr, format, width, height, nullptr, indexed ? from->paletteCount : 0, nullptr);
  if (!surface) return fail(code, kRkImageNoMemory);
  // The new image needs the source's colours, four bytes an entry, because it keeps the indexed
  // format.
  if (indexed) std::memcpy(surface->palette, from->palette, std::size_t{from->paletteCount} * 4);

  // A context of our own over the new image; the caller's drawing state comes back after.
  GfxModuleState saved = gGfxState;
  GfxContext context;
  GfxContextInit(&context, surface);
  GfxContextSelect(&context);
  GfxDrawImage(0, 0, region->x, region->y, region->width, region->height, from, engine);
  GfxContextFree(&context);
  gGfxState = saved;
  return RkImageToHandle(surface);
}

void RkImageDestroy(RkImageHandle image) { GfxSurfaceFree(RkImageFromHandle(image)); }

void RkImageGetRgb(RkImageHandle image, std::uint32_t* argb, std::int32_t, std::int32_t scanLength,
                   const RkRect* region) {
  getRgb(image, argb, scanLength, region, false);
}

void RkImageGetRgbOpaque(RkImageHandle image, std::uint32_t* argb, std::int32_t, std::int32_t scanLength,
                         const RkRect* region) {
  getRgb(image, argb, scanLength, region, true);
}
