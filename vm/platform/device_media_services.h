// What the porting forwarders of the media natives reach in the device emulation (the
// media data registry and the built-in resource lists), installed by the device layer
// with SetDeviceMediaServices; without it every load and lookup is refused. The media
// library's text encodings are served here until the media library takes them over
// (device_media_stand_ins.cpp).
#pragma once

#include <cstdint>

struct DeviceMediaServices {
  // A file read whole into memory below 2 GB: a new resource id, or -1. path is UTF-16,
  // length in units.
  std::int32_t (*loadFile)(const std::uint16_t* path, std::int32_t length);
  // The resource's bytes: 0, or -1 when no resource has that id.
  std::int32_t (*find)(std::int32_t id, const std::uint8_t** data, std::int32_t* size);
  std::int32_t (*release)(std::int32_t id);  // 0, or -1 for an unknown id
  void (*releaseAll)();
  // The resource lists (kind 0 melodies, 1 images); -1 for an unknown id or index.
  std::int32_t (*count)(std::int32_t kind);
  std::int32_t (*id)(std::int32_t kind, std::int32_t index);
  std::int32_t (*index)(std::int32_t id);
  std::int32_t (*title)(std::int32_t id, std::uint16_t* text, std::int32_t size);
  std::int32_t (*path)(std::int32_t id, std::uint16_t* text, std::int32_t size);
};
// Null takes the device layer away.
void SetDeviceMediaServices(const DeviceMediaServices* services);

// Writes the one supported encoding code 0 when size is greater than 1; returns 1.
std::int32_t RkMediaGetTextEncodings(std::int32_t* array, std::int32_t size);
// Shift_JIS metadata text to UTF-16: the unit count, or -1 (non-zero flag, text that
// does not fit or cannot be converted).
std::int32_t RkMediaTextToUnicode(std::int32_t flag, const std::uint8_t* sjis, std::int32_t length,
                                  std::uint16_t* buffer, std::int32_t size);
