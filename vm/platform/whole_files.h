// Whole application files: read at once, and written beside the old file ("name~") and
// renamed over it, so that a failed or interrupted save leaves the previous content
// whole. Names follow PsaiFileOpen's rules (the application folder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The file's whole content; false when it cannot be opened or read in full.
bool PsaiWholeFileRead(const std::string& name, std::string* bytes);
// The same for a file already opened for reading (PsaiFileOpen or PsaiFileOpenPath, -1
// allowed); it is closed either way.
bool PsaiWholeFileReadOpened(std::int32_t fd, std::string* bytes);
// Writes size bytes to "name~", then renames it over name; false (and no "name~" left)
// when either step fails.
bool PsaiWholeFileWriteBesideThenRename(const std::string& name, const void* data, std::size_t size);
inline bool PsaiWholeFileWriteBesideThenRename(const std::string& name, const std::string& bytes) {
  return PsaiWholeFileWriteBesideThenRename(name, bytes.data(), bytes.size());
}
