/*
 * Passes the application manager's calls straight on to the attribute layer. A context is created
 * first and handed to the set and archive calls; sets are opened from a descriptor or an archive's
 * manifest, can then be checked, merged and queried, and are closed again through the context. The
 * text helpers at the end need no context. Nothing is checked, converted or stored on the way, so
 * argument checks, status codes and ownership rules are those of the functions called.
 */
#include "archive/nappjad.h"

namespace quor {

ArchiveContext* NAppJadCreateContext(std::int32_t blockSize, void* block, std::int32_t* status) {
  return omJad_createContext(blockSize, block, status);
}

std::int32_t NAppJadDestroyContext(ArchiveContext* context) {
  return omJad_destroyContext(context);
}

AttributeSet* NAppJadOpenDescriptor(ArchiveContext* context, std::int32_t length, const void* text, ArchiveReadCallback read, std::int32_t* status) {
  // The callback is used only when text is null; otherwise the bytes come from text.
  return omJad_openDescriptor(context, length, text, read, status);
}

AttributeSet* NAppJadOpenManifest(ArchiveContext* context, ArchiveHandle* archive, std::int32_t* status) {
  // The set records the manifest's text and its parsed nodes, not the archive handle.
  return omJad_openManifest(context, archive, status);
}

std::int32_t NAppJadCloseAttributes(ArchiveContext* context, AttributeSet* set) {
  return omJad_closeAttributes(context, set);
}

ArchiveHandle* NAppJadOpenArchive(ArchiveContext* context, std::int32_t length, const void* image, ArchiveReadCallback read, std::int32_t* status) {
  return omJad_openArchive(context, length, image, read, status);
}

std::int32_t NAppJadCloseArchive(ArchiveContext* context, ArchiveHandle* archive) {
  return omJad_closeArchive(context, archive);
}

std::int32_t NAppJadCheckDescriptor(ArchiveContext* context, AttributeSet* descriptor) {
  return omJad_checkDescriptor(context, descriptor);
}

std::int32_t NAppJadCheckManifest(ArchiveContext* context, AttributeSet* manifest) {
  return omJad_checkManifest(context, manifest);
}

std::int32_t NAppJadVerifyAgainstManifest(ArchiveContext* context, AttributeSet* descriptor, AttributeSet* manifest, std::int32_t trusted) {
  // The flag travels as a plain integer and is not reduced to 0 or 1 here.
  return omJad_verifyAgainstManifest(context, descriptor, manifest, trusted);
}

AttributeSet* NAppJadMergeAttributes(ArchiveContext* context, AttributeSet* descriptor, AttributeSet* manifest, std::int32_t* status) {
  // Both sets have the same type, so the compiler cannot catch a swapped pair, and the order
  // matters: the descriptor's values win.
  return omJad_mergeAttributes(context, descriptor, manifest, status);
}

std::int32_t NAppJadGetIconSize(ArchiveContext* context, AttributeSet* set, ArchiveHandle* archive) {
  return omJad_getIconSize(context, set, archive);
}

std::int32_t NAppJadReadIcon(ArchiveContext* context, AttributeSet* set, ArchiveHandle* archive, void* buffer, std::int32_t capacity) {
  return omJad_readIcon(context, set, archive, buffer, capacity);
}

std::int32_t NAppJadGetEntrySize(ArchiveContext* context, ArchiveHandle* archive, const char* name, std::int32_t nameLength) {
  return omJad_getEntrySize(context, archive, name, nameLength);
}

std::int32_t NAppJadReadEntry(ArchiveContext* context, ArchiveHandle* archive, const char* name, std::int32_t nameLength, void* buffer, std::int32_t capacity) {
  return omJad_readEntry(context, archive, name, nameLength, buffer, capacity);
}

std::int32_t NAppJadGetVersion(ArchiveContext* context, AttributeSet* set, std::int32_t* major, std::int32_t* minor, std::int32_t* micro) {
  // The status is the return value here, unlike in the lookups below, which return a pointer and
  // report through status.
  return omJad_getVersion(context, set, major, minor, micro);
}

const char* NAppJadGetAttributeById(ArchiveContext* context, AttributeSet* set, std::int32_t id, std::int32_t* valueLength, std::int32_t* status) {
  return omJad_getAttributeById(context, set, id, valueLength, status);
}

const char* NAppJadGetAttribute(ArchiveContext* context, AttributeSet* set, const char* name, std::int32_t nameLength, std::int32_t* valueLength, std::int32_t* status) {
  // The name is counted, so it needs no terminator, but it must have at least one byte.
  return omJad_getAttribute(context, set, name, nameLength, valueLength, status);
}

const char* NAppJadGetSupportedVersion(std::int32_t index, std::int32_t* length, std::int32_t* status) {
  return omJad_getSupportedVersion(index, length, status);
}

std::int32_t NAppJadParseInt(const char* text, std::int32_t length, std::int32_t* status) {
  return omJad_parseInt(text, length, status);
}

std::int32_t NAppJadIndexOf(const char* text, std::int32_t start, std::int32_t end, const char* pattern, std::int32_t patternLength) {
  return omJad_indexOf(text, start, end, pattern, patternLength);
}

const char* NAppJadTrim(const char* text, std::int32_t length, std::int32_t* newLength, std::int32_t* status) {
  return omJad_trim(text, length, newLength, status);
}

const char* NAppJadGetField(const char* text, std::int32_t length, std::int32_t field, std::int32_t* fieldLength, std::int32_t* status) {
  // This partner and the field counter carry no omJad_ prefix, so a search for that prefix misses
  // them.
  return getAttributeField(text, length, field, fieldLength, status);
}

std::int32_t NAppJadCountFields(const char* text, std::int32_t length) {
  return countAttributeFields(text, length);
}

}  // namespace quor
