// The CVCL image-encoder porting functions over the device's encoder engine
// (device/cvcl): an encoder handle is an opaque host handle (vm/platform/host_handles.h)
// that names the engine's record until it is deleted, -1 for none; any other int names
// nothing and is answered as an encoder that failed.
// An illegal argument logs "RkCvcl...(): illegal argument." through nxc_printf.
#pragma once

#include <cstdint>

#include "graphics/porting/rk_graphics.h"

// The format name in UTF-16, zero-terminated: "JPEG" makes an encoder (limit 1 MB,
// quality 90, step 0); any other name, or no memory, gives -1.
std::int32_t RkCvclImageEncoderCreate(const char16_t* formatName);
void RkCvclImageEncoderDelete(std::int32_t encoder);
std::int32_t RkCvclImageEncoderSetAttribute(std::int32_t encoder, std::int32_t attribute, std::int32_t value);
// Starts encoding the region of the image (0: the current virtual screen): 0, or -1.
std::int32_t RkCvclImageEncoderEncodeOffscreen(std::int32_t encoder, RkImageHandle image, std::int32_t x,
                                               std::int32_t y, std::int32_t width, std::int32_t height);
// The encoded bytes into destination: 0, or -1 when there are none.
std::int32_t RkCvclImageEncoderGetImage(std::int32_t encoder, std::uint8_t* destination);
// The encoded byte count of the last encoding, 0 for none (destinations are sized by it).
std::int32_t RkCvclImageEncoderEncodedCount(std::int32_t encoder);
