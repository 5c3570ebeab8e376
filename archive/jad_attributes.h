// The attribute layer over descriptors (JAD) and manifests: opening, the install-time
// checks, descriptor-against-manifest verification, merging, icon and entry reads.
//
// Everything is allocated from an ArchiveContext. Operations that can fail return
// or store (through a status pointer that may be null) the codes of archive_status.h;
// pointer results are null on failure, and a null set, archive or context stands for
// "none". Values are pointers into a set's text with a length, not terminated, valid
// while the set (and, for a merged set, both its sources) is open.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive_reader.h"
#include "archive/attribute_list.h"
#include "archive/jad_text.h"

namespace quor {

constexpr std::uint32_t kAttributeSetTag = 0x4A414453;  // "JADS"

struct AttributeSet {
  std::uint32_t tag;     // checked by every operation: anything else is refused with -3
  std::uint8_t* text;    // owned; null for a merged set
  AttributeNode* nodes;
};

ArchiveContext* omJad_createContext(std::int32_t blockSize, void* block, std::int32_t* status);
std::int32_t omJad_destroyContext(ArchiveContext* context);

// The text (length 1 or more) is copied; without text it is read through the callback from offset 0.
AttributeSet* omJad_openDescriptor(ArchiveContext* context, std::int32_t length, const void* text,
                                   ArchiveReadCallback read, std::int32_t* status);
AttributeSet* omJad_openManifest(ArchiveContext* context, ArchiveHandle* archive, std::int32_t* status);
std::int32_t omJad_closeAttributes(ArchiveContext* context, AttributeSet* set);

// Memory mode when an image is given, else callback mode; -5 for a negative length.
ArchiveHandle* omJad_openArchive(ArchiveContext* context, std::int32_t length, const void* image,
                                 ArchiveReadCallback read, std::int32_t* status);
std::int32_t omJad_closeArchive(ArchiveContext* context, ArchiveHandle* archive);

std::int32_t omJad_checkRequiredAttributes(AttributeSet* set, bool descriptorRules);
std::int32_t omJad_checkDescriptor(ArchiveContext* context, AttributeSet* descriptor);
std::int32_t omJad_checkManifest(ArchiveContext* context, AttributeSet* manifest);
// trusted: 1 trusted, anything else untrusted. The descriptor may be null.
std::int32_t omJad_verifyAgainstManifest(ArchiveContext* context, AttributeSet* descriptor, AttributeSet* manifest,
                                         std::int32_t trusted);
// Why one of the checks above failed with status, as a sentence for the user: the
// attribute that is missing, the one whose value has the wrong form (with that value), or
// the two values that differ. The failed check's own rules are looked at again; empty
// for a status they do not give. The set of omJad_checkDescriptor (descriptorRules) or
// omJad_checkManifest; the sets of omJad_verifyAgainstManifest (the descriptor may be null).
std::string omJad_describeCheckFailure(const AttributeSet* set, bool descriptorRules, std::int32_t status);
std::string omJad_describeVerifyFailure(const AttributeSet* descriptor, const AttributeSet* manifest,
                                        std::int32_t status);
// Why a descriptor text (length bytes) cannot be opened: empty, too large for the context,
// or the first line the grammar refuses, quoted. The text is parsed again, line by line.
std::string omJad_describeUnreadableDescriptor(ArchiveContext* context, const char* text, std::int32_t length);

// Manifest nodes in order, each overridden or followed by the descriptor's.
AttributeSet* omJad_mergeAttributes(ArchiveContext* context, AttributeSet* descriptor, AttributeSet* manifest,
                                    std::int32_t* status);

std::int32_t omJad_getIconSize(ArchiveContext* context, AttributeSet* set, ArchiveHandle* archive);
std::int32_t omJad_readIcon(ArchiveContext* context, AttributeSet* set, ArchiveHandle* archive, void* buffer,
                            std::int32_t capacity);
std::int32_t omJad_getEntrySize(ArchiveContext* context, ArchiveHandle* archive, const char* name,
                                std::int32_t nameLength);
std::int32_t omJad_readEntry(ArchiveContext* context, ArchiveHandle* archive, const char* name,
                             std::int32_t nameLength, void* buffer, std::int32_t capacity);

std::int32_t omJad_getVersion(ArchiveContext* context, AttributeSet* set, std::int32_t* major, std::int32_t* minor,
                              std::int32_t* micro);
// id 0 to 16; -19 outside, -17 when absent.
const char* omJad_getAttributeById(ArchiveContext* context, AttributeSet* set, std::int32_t id,
                                   std::int32_t* valueLength, std::int32_t* status);
const char* omJad_getAttribute(ArchiveContext* context, AttributeSet* set, const char* name, std::int32_t nameLength,
                               std::int32_t* valueLength, std::int32_t* status);

bool omJad_isSupportedConfiguration(const char* value, std::int32_t length);
bool omJad_isSupportedProfile(const char* value, std::int32_t length);
// 0: the VM's configuration ("CLDC-1.1"), 1: "MIDP-2.0 MIDP-1.0"; else null, length -1, -19.
const char* omJad_getSupportedVersion(std::int32_t index, std::int32_t* length, std::int32_t* status);

}  // namespace quor
