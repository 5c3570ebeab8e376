// Files read whole into memory and handed out by a numeric id: the media data that
// natives open by file name. Only the handset's own content can be loaded: a data-folder
// handset path ("/ms/...", "/mc/...") or a built-in resource path ("res\\melody\\...",
// "res\\image\\...", as the resource lists give them) beside the program, wherever it
// was started from.
// Callable from any thread.
#pragma once

#include <cstdint>

// A new id (1 and up, 1 again after 0x7FFFFFFE), or -1: a length of 0 or less, a path
// outside the handset's content, a file that is missing, empty or unreadable, no memory.
// path is UTF-16, length in units.
std::int32_t MediaResourceLoadFile(const std::uint16_t* path, std::int32_t length);
// 0 with the entry's bytes and size (each out may be null); -1 for an unknown id.
std::int32_t MediaResourceFind(std::int32_t id, const std::uint8_t** data, std::int32_t* size);
// Unlinks and frees the entry: 0, or -1 for an unknown id.
std::int32_t MediaResourceRelease(std::int32_t id);
void MediaResourceReleaseAll();

// The id that the next load takes (ids count up from there).
void MediaResourceSetNextIdForTests(std::int32_t id);
