// Attribute lists of descriptors (JAD) and manifests, and the parser that builds them.
#pragma once

#include <cstdint>

#include "archive/archive_context.h"

namespace quor {

// Ids of the fixed attribute table (exact names, letter case counts).
enum AttributeId : std::int32_t {
  kAttrUnknown = -1,
  kAttrJarUrl = 0,            // "MIDlet-Jar-URL"
  kAttrJarSize = 1,           // "MIDlet-Jar-Size"
  kAttrName = 2,              // "MIDlet-Name"
  kAttrVersion = 3,           // "MIDlet-Version"
  kAttrVendor = 4,            // "MIDlet-Vendor"
  kAttrProfile = 5,           // "MicroEdition-Profile"
  kAttrConfiguration = 6,     // "MicroEdition-Configuration"
  kAttrDescription = 7,       // "MIDlet-Description"
  kAttrIcon = 8,              // "MIDlet-Icon"
  kAttrInfoUrl = 9,           // "MIDlet-Info-URL"
  kAttrDataSize = 10,         // "MIDlet-Data-Size"
  kAttrPermissions = 11,      // "MIDlet-Permissions"
  kAttrPermissionsOpt = 12,   // "MIDlet-Permissions-Opt"
  kAttrInstallNotify = 13,    // "MIDlet-Install-Notify"
  kAttrDeleteNotify = 14,     // "MIDlet-Delete-Notify"
  kAttrDeleteConfirm = 15,    // "MIDlet-Delete-Confirm"
  kAttrJarRsaSha1 = 16,       // "MIDlet-Jar-RSA-SHA1"
  kAttrMidletEntry = 1000,    // "MIDlet-<n>", n > 0
  kAttrPushEntry = 1001,      // "MIDlet-Push-<n>", n > 0
};

constexpr std::int32_t kAttributeTableSize = 17;

// One attribute. Name and value point into the owning set's text and are not
// terminated; the value has its surrounding spaces and tabs removed.
// Pointers first keeps the node at 40 bytes on 64-bit hosts: the fixed work blocks
// of the application manager hold many of them.
struct AttributeNode {
  const char* name;
  const char* value;
  AttributeNode* next;
  std::int32_t nameLength;
  std::int32_t valueLength;
  std::int32_t id;
};

constexpr std::int32_t kParseManifest = 0;
constexpr std::int32_t kParseDescriptor = 1;

// The id of an attribute name.
std::int32_t omArchive_attributeIdOf(const char* name, std::int32_t length);

// Parses text in place (mode kParseDescriptor or kParseManifest) into a list in the
// order of first appearance; a repeated name keeps its first place and last value.
// On failure the list built so far is freed and null returned with the status
// (-4 syntax, -1 no memory). An empty text gives null with status 0.
AttributeNode* omArchive_parseAttributes(ArchiveContext* context, std::uint8_t* text, std::int32_t length,
                                         std::int32_t mode, std::int32_t* status);
void omArchive_freeAttributeList(ArchiveContext* context, AttributeNode* list);
AttributeNode* omArchive_findAttribute(AttributeNode* list, const char* name, std::int32_t nameLength);
AttributeNode* omArchive_findAttributeById(AttributeNode* list, std::int32_t id);
bool omArchive_equalsCounted(const char* a, std::int32_t aLength, const char* b, std::int32_t bLength);

}  // namespace quor
