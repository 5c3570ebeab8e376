// "_NxclAppDB": the handset-library settings of each installed application (extension
// kind, resident, rotate, test server), at most 32 variable-length records in the
// application folder, loaded at platform start and written back at its end and at every
// change. One table lock guards every use (adding, removing and lookups alike).
#pragma once

#include <cstdint>
#include <string>

namespace quor {
struct ArchiveContext;
struct AttributeSet;
}  // namespace quor

constexpr const char* kNxclAppDbName = "_NxclAppDB";
constexpr std::int32_t kNxclAppSlots = 32;

struct NxclAppRecord {
  std::u16string vendor;
  std::u16string name;
  std::int32_t kind;      // 1: MIDqlet-API names a supported API
  std::int32_t resident;  // MIDqlet-Resident "Y" 1, "S" 2, else 0
  std::int32_t reserved1;
  std::int32_t reserved2;
  std::int32_t plain;       // 1 when kind is 0
  std::int32_t rotate;      // MIDqlet-Rotate "Y"
  std::int32_t testServer;  // microOmbrel-TckServer present and not empty
};

// Once per platform start (a second call gives 0 at once); the table and the library defaults.
std::int32_t NxclAmsInitialize(std::int32_t argc, char** argv);
// Writes the table back and forgets it; the next NxclAmsInitialize loads it again.
std::int32_t NxclAmsFinalize();
// What the handset library needs of an application's attributes: 0, or -1 when a required
// attribute is missing or the name or vendor is empty or not UTF-8 text. Bit 0 of flags
// asks for the descriptor's own attributes (MIDlet-Jar-URL and -Size), bit 1 for those an
// application must declare somewhere (MicroEdition-Configuration, -Profile, MIDlet-1);
// either asks for MIDlet-Name, -Vendor and -Version. The installer checks a descriptor
// with kNxclDescriptorMode and an archive's manifest with kNxclManifestMode before it
// goes on; the registration below checks the merged set the same way.
constexpr std::int32_t kNxclDescriptorMode = 3;
constexpr std::int32_t kNxclManifestMode = 2;
std::int32_t NxclCheckApplicationAttributes(quor::ArchiveContext* parser, quor::AttributeSet* set, std::int32_t flags);
// The first attribute that check asks for and the set lacks; null when none is missing.
const char* NxclMissingApplicationAttribute(quor::ArchiveContext* parser, quor::AttributeSet* set, std::int32_t flags);
// 0 stored, -1 invalid, -2 the file could not be written, -3 the table is full.
std::int32_t NxclRegisterApplication(quor::ArchiveContext* parser, quor::AttributeSet* descriptor, std::int32_t flags,
                                     std::int32_t testKitLoop);
std::int32_t NxclUnregisterApplication(const char* name, std::int32_t nameLength, const char* vendor,
                                       std::int32_t vendorLength);
// A copy of the record; false when not registered.
bool NxclFindApplication(const char* name, std::int32_t nameLength, const char* vendor, std::int32_t vendorLength,
                         NxclAppRecord* out);
// The blocked media type of the telephony emulation (2 unless "-telephony_block_mediatype").
std::int32_t NxclBlockedMediaType();
// Before a run: the registered application's kind becomes the running kind (-10 when the
// application is not registered). After it: kind 0 again.
std::int32_t NxclApplyApplicationSettings(const char* name, std::int32_t nameLength, const char* vendor,
                                          std::int32_t vendorLength);
std::int32_t NxclResetApplicationSettings(std::int32_t testKitLoop);
