// The melody and image files that the emulated handset offers as built-in resources:
// the files of "res/melody" and "res/image" beside the program (GetProgramFilePath),
// wherever it was started from, in byte order of their names. Melody ids are 0, 1, 2, ...,
// image ids 0x10000, 0x10001, .... Every operation lists the folder anew, so the answers
// follow the folders as they are now.
#pragma once

#include <cstdint>

constexpr std::int32_t kResourceMelody = 0;
constexpr std::int32_t kResourceImage = 1;
constexpr std::int32_t kResourceImageIdBase = 0x10000;

// The number of files of the kind; 0 for another kind or a missing folder.
std::int32_t ResourceOperatorGetCount(std::int32_t kind);
// The id of entry n (from 0) of the kind; -1 when n is out of range or the kind unknown.
std::int32_t ResourceOperatorGetId(std::int32_t kind, std::int32_t n);
// The position of the id in its list (ids above 0xFFFF are images); -1 when absent.
std::int32_t ResourceOperatorGetIndex(std::int32_t id);
// The file name's length in UTF-16 units, copied (without terminator) when it is not
// empty and fits capacity; -1 for an unknown id.
std::int32_t ResourceOperatorGetTitle(std::int32_t id, std::uint16_t* buffer, std::int32_t capacity);
// "res\\image\\" or "res\\melody\\" and the file name: its length, copied when the whole
// fits capacity; -1 for an unknown id.
std::int32_t ResourceOperatorGetPath(std::int32_t id, std::uint16_t* buffer, std::int32_t capacity);
