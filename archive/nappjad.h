// The application manager's entry points to the attribute layer: each NAppJad
// function only calls its om-side partner with the same arguments and result.
#pragma once

#include "archive/jad_attributes.h"

namespace quor {

ArchiveContext* NAppJadCreateContext(std::int32_t blockSize, void* block, std::int32_t* status);
// A null context is answered with the bad-argument status.
std::int32_t NAppJadDestroyContext(ArchiveContext* context);
// The length must be at least 1 even when a callback supplies the bytes.
AttributeSet* NAppJadOpenDescriptor(ArchiveContext* context, std::int32_t length, const void* text, ArchiveReadCallback read, std::int32_t* status);
AttributeSet* NAppJadOpenManifest(ArchiveContext* context, ArchiveHandle* archive, std::int32_t* status);
// Pass the context that opened the set, because the set's memory is given back to it.
std::int32_t NAppJadCloseAttributes(ArchiveContext* context, AttributeSet* set);
ArchiveHandle* NAppJadOpenArchive(ArchiveContext* context, std::int32_t length, const void* image, ArchiveReadCallback read, std::int32_t* status);
std::int32_t NAppJadCloseArchive(ArchiveContext* context, ArchiveHandle* archive);
std::int32_t NAppJadCheckDescriptor(ArchiveContext* context, AttributeSet* descriptor);
std::int32_t NAppJadCheckManifest(ArchiveContext* context, AttributeSet* manifest);
std::int32_t NAppJadVerifyAgainstManifest(ArchiveContext* context, AttributeSet* descriptor, AttributeSet* manifest, std::int32_t trusted);
// The result is a third set to close. It borrows names and values from both inputs, so close it
// before them.
AttributeSet* NAppJadMergeAttributes(ArchiveContext* context, AttributeSet* descriptor, AttributeSet* manifest, std::int32_t* status);
std::int32_t NAppJadGetIconSize(ArchiveContext* context, AttributeSet* set, ArchiveHandle* archive);
std::int32_t NAppJadReadIcon(ArchiveContext* context, AttributeSet* set, ArchiveHandle* archive, void* buffer, std::int32_t capacity);
std::int32_t NAppJadGetEntrySize(ArchiveContext* context, ArchiveHandle* archive, const char* name, std::int32_t nameLength);
std::int32_t NAppJadReadEntry(ArchiveContext* context, ArchiveHandle* archive, const char* name, std::int32_t nameLength, void* buffer, std::int32_t capacity);
// A version without a third number gives 0 for micro. The range 0 to 99 is not checked here.
std::int32_t NAppJadGetVersion(ArchiveContext* context, AttributeSet* set, std::int32_t* major, std::int32_t* minor, std::int32_t* micro);
// The value is counted by valueLength and stays the set's property: do not free it or use it after
// the set is closed.
const char* NAppJadGetAttributeById(ArchiveContext* context, AttributeSet* set, std::int32_t id, std::int32_t* valueLength, std::int32_t* status);
const char* NAppJadGetAttribute(ArchiveContext* context, AttributeSet* set, const char* name, std::int32_t nameLength, std::int32_t* valueLength, std::int32_t* status);
// Indexes other than 0 and 1 give null, length -1 and the out-of-range status.
const char* NAppJadGetSupportedVersion(std::int32_t index, std::int32_t* length, std::int32_t* status);
std::int32_t NAppJadParseInt(const char* text, std::int32_t length, std::int32_t* status);
// The index counts from the beginning of text, not from start; a negative result is a status.
std::int32_t NAppJadIndexOf(const char* text, std::int32_t start, std::int32_t end, const char* pattern, std::int32_t patternLength);
const char* NAppJadTrim(const char* text, std::int32_t length, std::int32_t* newLength, std::int32_t* status);
// The field is a part of text itself, so it lasts only as long as text does.
const char* NAppJadGetField(const char* text, std::int32_t length, std::int32_t field, std::int32_t* fieldLength, std::int32_t* status);
// Valid field numbers run from 0 to one less than this count.
std::int32_t NAppJadCountFields(const char* text, std::int32_t length);

}  // namespace quor
