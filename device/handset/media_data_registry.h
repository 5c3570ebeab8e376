// The media data registry (files read whole into memory and handed out by id) and the
// lists of the handset's built-in melodies and images in "res/melody/" and "res/image/"
// of the working directory. The VM's media forwarders reach them once
// DevInstallMediaDataRegistry has run.
#pragma once

#include <cstdint>

namespace quor {

// A data-folder file ("/ms/...", "/mc/...") or a built-in resource ("res/..." or
// "res\..."), UTF-16: a new id, or -1 (any other path, a missing or empty file, no memory).
std::int32_t MediaDataLoadFile(const std::uint16_t* path, std::int32_t length);
std::int32_t MediaDataFind(std::int32_t id, const std::uint8_t** data, std::int32_t* size);
std::int32_t MediaDataRelease(std::int32_t id);
void MediaDataReleaseAll();

// Kind 0 melodies (ids 0, 1, ...), 1 images (ids 0x10000, ...), in name order.
std::int32_t ResourceListCount(std::int32_t kind);
std::int32_t ResourceListId(std::int32_t kind, std::int32_t index);
std::int32_t ResourceListIndex(std::int32_t id);
// The file name, one unit per byte, copied when it fits size units: its length; -1.
std::int32_t ResourceListTitle(std::int32_t id, std::uint16_t* text, std::int32_t size);
// "res\image\" or "res\melody\" and the name, copied when the whole fits: its length; -1.
std::int32_t ResourceListPath(std::int32_t id, std::uint16_t* text, std::int32_t size);

void DevInstallMediaDataRegistry();

}  // namespace quor
