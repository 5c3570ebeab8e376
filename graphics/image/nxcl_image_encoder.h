// The JPEG encoder of off-screen images behind the NXCL encoder classes: each encode runs
// on a worker thread, compresses the region through libjpeg into the scratch file
// JPEGENC.DAT in the working directory, reads the file back and reports (encoder,
// result, length): result 0, or -1 when anything failed (a file that could not be
// written is never read back). Jobs are serialised, so two never share the file.
#pragma once

#include <cstdint>

#include "graphics/porting/rk_graphics.h"

constexpr char kNxclEncoderScratchFile[] = "JPEGENC.DAT";
constexpr std::int32_t kNxclQualityHigh = 20;  // quality 90
constexpr std::int32_t kNxclQualityLow = 21;   // quality 50, the default

struct NxclImageEncoder {
  // The image of the job under way (the virtual screen for handle 0), resolved by the VM
  // thread when the job starts: the worker never asks the handle table.
  const GfxSurface* source;
  std::int32_t qualityOption;
  std::uint8_t* output;
  std::int32_t encodedSize;
  std::int32_t x, y, width, height;
};

// The name in UTF-16, zero-terminated. 0 for a NULL or unconvertible name; -1 for a name
// other than "JPEG" or no memory; otherwise the encoder's handle, an opaque host handle
// (vm/platform/host_handles.h) that names it until RkNxclImageEncoderDestroy.
std::int32_t RkNxclImageEncoderCreate(const char16_t* formatName);
// The encoder a handle names; null for anything else.
NxclImageEncoder* RkNxclImageEncoderOf(std::int32_t encoder);
std::int32_t RkNxclImageEncoderIsSupported(const char16_t* formatName);
// Option 1 sets the quality option; others change nothing. -1 for no encoder.
std::int32_t RkNxclImageEncoderSetOption(NxclImageEncoder* encoder, std::int32_t option, std::int32_t value);
// Reserves the output (width × height × 3 + 1,024 bytes) and starts the worker: 0, or -1.
std::int32_t RkNxclImageEncoderEncode(NxclImageEncoder* encoder, RkImageHandle image, std::int32_t x, std::int32_t y,
                                      std::int32_t width, std::int32_t height);
// After the completion: the encoded bytes into destination; the output is freed. 0.
std::int32_t RkNxclImageEncoderGetImage(NxclImageEncoder* encoder, std::uint8_t* destination);
void RkNxclImageEncoderDestroy(NxclImageEncoder* encoder);

// Where completions go: by default {the joiner handle of the NXCL encoder classes, 0,
// result, length} into the native-thread joiner queue (nothing for no encoder or a
// success without bytes).
using NxclEncodeNotify = std::int32_t (*)(NxclImageEncoder* encoder, std::int32_t result, std::int32_t length);
void RkNxclImageEncoderSetNotify(NxclEncodeNotify notify);
// The joiner handle that ImageEncoder.initialize hands over.
void RkNxclImageEncoderSetJoinerHandle(std::int32_t handle);
