// What the porting forwarders of the media natives reach in the device emulation
// (media resources, data-folder resource lists) and in the media library (text
// encodings of media metadata). Until those subsystems exist, device_media_stand_ins.cpp
// serves them; the subsystem that takes one over removes its stand-in.
#pragma once

#include <cstdint>

// A file read whole into memory: a new resource id, or -1 (empty path, file missing or
// empty, no memory or no free entry). path is UTF-16, length in units.
std::int32_t MediaResourceLoadFile(const std::uint16_t* path, std::int32_t length);
// The resource's bytes: 0, or -1 when no resource has that id.
std::int32_t MediaResourceFind(std::int32_t id, const std::uint8_t** data, std::int32_t* size);
// 0, or -1 when the id is unknown.
std::int32_t MediaResourceRelease(std::int32_t id);
void MediaResourceReleaseAll();

// The data-folder resource lists (kind 0 melodies, 1 images); -1 for an unknown id or index.
std::int32_t ResourceOperatorGetCount(std::int32_t kind);
std::int32_t ResourceOperatorGetId(std::int32_t kind, std::int32_t index);
std::int32_t ResourceOperatorGetIndex(std::int32_t id);
std::int32_t ResourceOperatorGetTitle(std::int32_t id, std::uint16_t* text, std::int32_t size);
std::int32_t ResourceOperatorGetPath(std::int32_t id, std::uint16_t* text, std::int32_t size);

// Writes the one supported encoding code 0 when size is greater than 1; returns 1.
std::int32_t RkMediaGetTextEncodings(std::int32_t* array, std::int32_t size);
// Shift_JIS metadata text to UTF-16: the unit count, or -1 (non-zero flag, text that
// does not fit or cannot be converted).
std::int32_t RkMediaTextToUnicode(std::int32_t flag, const std::uint8_t* sjis, std::int32_t length,
                                  std::uint16_t* buffer, std::int32_t size);
