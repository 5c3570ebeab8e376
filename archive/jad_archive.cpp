// Archives seen from the attribute layer: opening, named entries and the icon.
#include "archive/jad_attributes.h"

namespace quor {

namespace {

// The icon's entry name: the "MIDlet-Icon" value without one leading slash.
const char* iconName(ArchiveContext* context, AttributeSet* set, std::int32_t* length, std::int32_t* status) {
  // The value lies in the set's text, so the slash is skipped by moving the pointer and shortening
  // the length; nothing is copied. "/i.png" with length 6 becomes "i.png" with 5, and "/" alone
  // becomes an empty name.
  const char* name = omJad_getAttributeById(context, set, kAttrIcon, length, status);
  if (name != nullptr && *length > 0 && name[0] == '/') {
    ++name;
    --*length;
  }
  return name;
}

}  // namespace

// Validates, allocates a cleared handle, fills in the source, then locates the central directory,
// which decides success. The caller releases the returned handle with omJad_closeArchive.
ArchiveHandle* omJad_openArchive(ArchiveContext* context, std::int32_t length, const void* image,
                                 ArchiveReadCallback read, std::int32_t* status) {
  if (length < 0) {
    omArchive_setStatus(status, kJadNegativeLength);
    return nullptr;
  }
  if (context == nullptr || (image == nullptr && read == nullptr)) {
    omArchive_setStatus(status, kJadBadArgument);
    return nullptr;
  }
  auto* archive = static_cast<ArchiveHandle*>(omArchive_alloc(context, sizeof(ArchiveHandle)));
  if (archive == nullptr) {
    omArchive_setStatus(status, kJadNoMemory);
    return nullptr;
  }
  *archive = ArchiveHandle{};
  archive->memory = static_cast<const std::uint8_t*>(image);
  // The image wins when both sources are given, and the callback is then dropped.
  archive->read = image == nullptr ? read : nullptr;
  archive->mode = image != nullptr ? kArchiveModeMemory : kArchiveModeCallback;
  std::int32_t located = omArchive_locateDirectory(context, length, archive);
  omArchive_setStatus(status, located);
  if (located != kJadOk) {
    // The handle is already allocated, so a failed search must release it; the reason was stored
    // in status just before.
    omArchive_closeArchive(context, archive);
    return nullptr;
  }
  return archive;
}

std::int32_t omJad_closeArchive(ArchiveContext* context, ArchiveHandle* archive) {
  if (context == nullptr || archive == nullptr) return kJadBadArgument;
  omArchive_closeArchive(context, archive);
  return kJadOk;
}

std::int32_t omJad_getEntrySize(ArchiveContext* context, ArchiveHandle* archive, const char* name,
                                std::int32_t nameLength) {
  if (context == nullptr || archive == nullptr || name == nullptr || nameLength < 0) return kJadBadArgument;
  std::int32_t size = omArchive_getEntrySize(context, archive, name, nameLength, false);
  // Whatever negative result the reader gives becomes kJadReadFailure, so callers cannot tell the
  // causes apart.
  return size < 0 ? kJadReadFailure : size;
}

std::int32_t omJad_readEntry(ArchiveContext* context, ArchiveHandle* archive, const char* name,
                             std::int32_t nameLength, void* buffer, std::int32_t capacity) {
  if (buffer == nullptr) return kJadBadArgument;
  // The size lookup also validates context, archive, name and nameLength, and its error codes pass
  // straight through.
  std::int32_t size = omJad_getEntrySize(context, archive, name, nameLength);
  if (size < 0) return size;
  // Checked before reading, so a buffer that is too small is refused rather than partly filled.
  if (capacity < size) return kJadBadArgument;
  std::uint8_t* read = omArchive_readEntry(context, archive, name, nameLength, static_cast<std::uint8_t*>(buffer), capacity);
  return read != nullptr ? size : kJadReadFailure;
}

std::int32_t omJad_getIconSize(ArchiveContext* context, AttributeSet* set, ArchiveHandle* archive) {
  std::int32_t status = kJadOk;
  std::int32_t length = 0;
  const char* name = iconName(context, set, &length, &status);
  // Without an icon name the result is the attribute lookup's own status, which keeps "no icon
  // given" apart from an icon entry that cannot be read.
  if (name == nullptr) return status;
  return omJad_getEntrySize(context, archive, name, length);
}

std::int32_t omJad_readIcon(ArchiveContext* context, AttributeSet* set, ArchiveHandle* archive, void* buffer,
                            std::int32_t capacity) {
  std::int32_t status = kJadOk;
  std::int32_t length = 0;
  const char* name = iconName(context, set, &length, &status);
  if (name == nullptr) return status;
  return omJad_readEntry(context, archive, name, length, buffer, capacity);
}

}  // namespace quor
