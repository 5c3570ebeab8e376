/*
 * Holds the handset-library settings of installed applications in a table of slots backed by a
 * file, and puts them into force around a run. NxclAmsInitialize must come first, since the other
 * functions do not load the table; registering and unregistering then change one slot and rewrite
 * the file at once, and NxclAmsFinalize saves and empties the table. Lookups convert the UTF-8
 * name and vendor to UTF-16 and compare them with the slots under tableLock. Applying the settings
 * switches telephony events and the VM's application kind, and resetting undoes both.
 */
#include "ams/appbase/nxcl_app_db.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "archive/nappjad.h"
#include "device/handset/telephony.h"
#include "vmhost/host_notices.h"
#include "vmhost/vm_modules.h"
#include "interp/charset/string_conversion.h"
#include "vm/platform/Psai.h"
#include "vm/platform/whole_files.h"

namespace {

struct Table {
  bool loaded = false;
  std::optional<NxclAppRecord> slots[kNxclAppSlots];
  std::int32_t blockedMediaType = 2;
};
Table table;
// find returns a pointer into the table, so the lock must be held for as long as that pointer is
// used.
std::recursive_mutex tableLock;

// The length of "_NxclAppDB" without its terminating zero; it must change together with that name.
constexpr std::int32_t kNameLength = 10;

// A short read counts as failure, which is how load notices the end of the file or a cut-off
// record.
bool readExactly(std::int32_t fd, void* out, std::int32_t size) { return PsaiFileRead(fd, out, size) == size; }

void putU32(std::vector<unsigned char>* out, std::int32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * i)));
}

// A string is one count byte and then that many UTF-16 units, low byte first, so it takes at most
// 1 + 2 * 255 = 511 bytes.
bool readString(std::int32_t fd, std::u16string* text) {
  unsigned char count = 0;
  if (!readExactly(fd, &count, 1)) return false;
  std::vector<unsigned char> units(2u * count);
  if (count && !readExactly(fd, units.data(), 2 * count)) return false;
  text->clear();
  for (int i = 0; i < count; ++i) text->push_back(static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8));
  return true;
}

// "Ab" becomes 02 41 00 62 00. The count has one byte, so callers must keep to 255 units: 256
// would be stored as 0.
void putString(std::vector<unsigned char>* out, const std::u16string& text) {
  out->push_back(static_cast<unsigned char>(text.size()));
  for (char16_t unit : text) {
    out->push_back(static_cast<unsigned char>(unit));
    out->push_back(static_cast<unsigned char>(unit >> 8));
  }
}

// Fills the slots from the first in file order. Since save skips empty slots, gaps left by removed
// applications close up at the next load.
void load() {
  for (auto& slot : table.slots) slot.reset();
  std::int32_t fd = PsaiFileOpen(kNxclAppDbName, kNameLength, PSAI_FILE_READ, PsaiFileKind::kApplicationFile);
  if (fd < 0) return;  // no file: an empty table
  for (auto& slot : table.slots) {
    unsigned char marker[2];
    // Two zero bytes open each record; at the end of the file this read fails and ends the loop.
    if (!readExactly(fd, marker, 2) || marker[0] != 0 || marker[1] != 0) break;
    NxclAppRecord record;
    unsigned char values[28];
    // The slot is set only after the whole record was read, so a cut-off record is dropped and
    // those before it remain.
    if (!readString(fd, &record.vendor) || !readString(fd, &record.name) || !readExactly(fd, values, 28)) break;
    // The order is the file's and must match the list of values in save: seven values of four
    // bytes make the 28 read above.
    std::int32_t* fields[] = {&record.kind,  &record.resident, &record.reserved1, &record.reserved2,
                              &record.plain, &record.rotate,   &record.testServer};
    for (int i = 0; i < 7; ++i)
      *fields[i] = static_cast<std::int32_t>(values[4 * i] | values[4 * i + 1] << 8 | values[4 * i + 2] << 16 |
                                             static_cast<std::uint32_t>(values[4 * i + 3]) << 24);
    slot = std::move(record);
  }
  PsaiFileClose(fd);
}

// Written beside the old file and renamed over it: a failed write keeps the previous table.
bool save() {
  std::vector<unsigned char> bytes;
  for (const auto& slot : table.slots) {
    if (!slot || slot->vendor.size() > 255 || slot->name.size() > 255) continue;
    bytes.push_back(0);
    bytes.push_back(0);
    putString(&bytes, slot->vendor);
    putString(&bytes, slot->name);
    // The two reserved values go out as 0, whatever was loaded, and keep the places load expects.
    for (std::int32_t value : {slot->kind, slot->resident, 0, 0, slot->plain, slot->rotate, slot->testServer})
      putU32(&bytes, value);
  }
  return PsaiWholeFileWriteBesideThenRename(kNxclAppDbName, bytes.data(), bytes.size(), PsaiFileKind::kApplicationFile);
}

// Empty text is refused, as is text that does not convert completely.
bool toUtf16(const char* text, std::int32_t length, std::u16string* out) {
  if (!text || length <= 0) return false;
  // One unit per byte is always enough: UTF-8 spends at least one byte on each UTF-16 unit, for
  // example three bytes on one unit or four on a surrogate pair.
  std::vector<std::uint16_t> units(static_cast<std::size_t>(length));
  int written = 0, bad = 0;
  if (quor::utf8ToUtf16(reinterpret_cast<const std::uint8_t*>(text), length, units.data(), length, &written, &bad,
                        0) != length ||
      bad)
    return false;
  out->assign(units.begin(), units.begin() + written);
  return true;
}

// Gives an empty string alike for an attribute that is absent, empty or empty after trimming;
// present tells the absent ones apart.
std::string attribute(quor::ArchiveContext* parser, quor::AttributeSet* set, const char* name) {
  std::int32_t length = 0, status = 0;
  const char* value =
      quor::NAppJadGetAttribute(parser, set, name, static_cast<std::int32_t>(std::strlen(name)), &length, &status);
  if (!value || length <= 0) return std::string();
  std::int32_t trimmed = 0;
  const char* text = quor::NAppJadTrim(value, length, &trimmed, &status);
  return text && trimmed > 0 ? std::string(text, static_cast<std::size_t>(trimmed)) : std::string();
}

bool present(quor::ArchiveContext* parser, quor::AttributeSet* set, const char* name) {
  std::int32_t length = 0, status = 0;
  return quor::NAppJadGetAttribute(parser, set, name, static_cast<std::int32_t>(std::strlen(name)), &length, &status) !=
         nullptr;
}

// An empty name or vendor matches nothing; otherwise both must be equal unit for unit.
std::optional<NxclAppRecord>* find(const std::u16string& name, const std::u16string& vendor) {
  if (name.empty() || vendor.empty()) return nullptr;
  for (auto& slot : table.slots)
    if (slot && slot->name == name && slot->vendor == vendor) return &slot;
  return nullptr;
}

}  // namespace

std::int32_t NxclAmsInitialize(std::int32_t argc, char** argv) {
  std::lock_guard<std::recursive_mutex> lock(tableLock);
  if (table.loaded) return 0;
  load();
  table.loaded = true;
  table.blockedMediaType = 2;
  // The bound leaves room for the option's value, so an option at the very end is ignored. If it
  // is given twice, the last one counts.
  for (std::int32_t i = 0; i + 1 < argc; ++i)
    if (argv[i] && std::strcmp(argv[i], "-telephony_block_mediatype") == 0 && argv[i + 1])
      table.blockedMediaType = std::atoi(argv[i + 1]);
  return 0;
}

std::int32_t NxclAmsFinalize() {
  std::lock_guard<std::recursive_mutex> lock(tableLock);
  if (!table.loaded) return 0;
  // Has to run before the slots are reset, or the file would be written without any records.
  save();
  for (auto& slot : table.slots) slot.reset();
  table.loaded = false;
  return 0;
}

std::int32_t NxclBlockedMediaType() {
  std::lock_guard<std::recursive_mutex> lock(tableLock);
  return table.blockedMediaType;
}

namespace {

const char* missingAttribute(quor::ArchiveContext* parser, quor::AttributeSet* set, std::int32_t flags) {
  // With neither low bit set nothing is required. Flags 1 ask for five attributes, 2 for six and 3
  // for all eight, and the order of the list decides which missing one is reported.
  if (!(flags & 3)) return nullptr;
  std::vector<const char*> required = {"MIDlet-Name", "MIDlet-Vendor", "MIDlet-Version"};
  if (flags & 2) required.insert(required.end(), {"MicroEdition-Configuration", "MicroEdition-Profile", "MIDlet-1"});
  if (flags & 1) required.insert(required.end(), {"MIDlet-Jar-URL", "MIDlet-Jar-Size"});
  // Only presence counts here; an empty MIDlet-Name passes and is refused later by toUtf16 in
  // checkAttributes.
  for (const char* attributeName : required)
    if (!present(parser, set, attributeName)) return attributeName;
  return nullptr;
}

// The check, giving the name and vendor as the table keeps them.
std::int32_t checkAttributes(quor::ArchiveContext* parser, quor::AttributeSet* set, std::int32_t flags,
                             std::u16string* name, std::u16string* vendor) {
  // Flags of 0 skip the list of required attributes, but the name and vendor must still convert
  // below, because the table is keyed by them.
  if (!parser || !set || missingAttribute(parser, set, flags)) return -1;
  std::string nameText = attribute(parser, set, "MIDlet-Name"), vendorText = attribute(parser, set, "MIDlet-Vendor");
  if (!toUtf16(nameText.data(), static_cast<std::int32_t>(nameText.size()), name) ||
      !toUtf16(vendorText.data(), static_cast<std::int32_t>(vendorText.size()), vendor))
    return -1;
  return 0;
}

// The telephony events of the class library of that kind (1: the first).
void setTelephonyEvents(std::int32_t kind, bool on) {
  // Switches one library only, so events must be turned off with the same kind they were turned on
  // with.
  if (kind == 1) {
    quor::PhoneDeviceEnableEvents(on);
  } else {
    quor::TelephonySetCallEventsEnabled(on);
  }
}

}  // namespace

std::int32_t NxclCheckApplicationAttributes(quor::ArchiveContext* parser, quor::AttributeSet* set, std::int32_t flags) {
  std::u16string name, vendor;
  return checkAttributes(parser, set, flags, &name, &vendor);
}

const char* NxclMissingApplicationAttribute(quor::ArchiveContext* parser, quor::AttributeSet* set, std::int32_t flags) {
  return parser && set ? missingAttribute(parser, set, flags) : nullptr;
}

std::int32_t NxclRegisterApplication(quor::ArchiveContext* parser, quor::AttributeSet* descriptor, std::int32_t flags,
                                     std::int32_t testKitLoop) {
  NxclAppRecord record{};
  // The test kit's own applications are taken with whatever attributes they have.
  if (checkAttributes(parser, descriptor, testKitLoop ? 0 : flags, &record.name, &record.vendor) < 0) return -1;
  if (record.name.size() > 255 || record.vendor.size() > 255) return -1;  // longer than a record can hold
  std::string api = attribute(parser, descriptor, "MIDqlet-API");
  // Without a supported MIDqlet-API the kind is 0, and plain below becomes its opposite, 1.
  record.kind = quor::omNxcl_isSupportedApi(api.data(), static_cast<std::int32_t>(api.size())) ? 1 : 0;
  std::string resident = attribute(parser, descriptor, "MIDqlet-Resident");
  // rfind with position 0 looks at the first character alone, so "Yes" counts as "Y" while "yes"
  // gives 0.
  record.resident = resident.rfind('Y', 0) == 0 ? 1 : resident.rfind('S', 0) == 0 ? 2 : 0;
  record.plain = record.kind == 0 ? 1 : 0;
  record.rotate = attribute(parser, descriptor, "MIDqlet-Rotate").rfind('Y', 0) == 0 ? 1 : 0;
  record.testServer = attribute(parser, descriptor, "microOmbrel-TckServer").empty() ? 0 : 1;

  std::lock_guard<std::recursive_mutex> lock(tableLock);
  // A copy of all slots, put back if the save fails, so that the table in memory keeps agreeing
  // with the file.
  std::optional<NxclAppRecord> kept[kNxclAppSlots];
  for (int i = 0; i < kNxclAppSlots; ++i) kept[i] = table.slots[i];
  std::optional<NxclAppRecord>* slot = find(record.name, record.vendor);
  // An application already registered keeps its slot, so it can be updated even when all 32 are
  // taken; only a new one needs an empty slot.
  for (int i = 0; !slot && i < kNxclAppSlots; ++i)
    if (!table.slots[i]) slot = &table.slots[i];
  if (!slot) return -3;
  *slot = record;
  if (!save()) {
    for (int i = 0; i < kNxclAppSlots; ++i) table.slots[i] = kept[i];
    return -2;
  }
  return 0;
}

// Gives 0 whether or not the application was registered; -2 means a name or vendor that toUtf16
// refuses.
std::int32_t NxclUnregisterApplication(const char* name, std::int32_t nameLength, const char* vendor,
                                       std::int32_t vendorLength) {
  std::u16string wideName, wideVendor;
  if (!toUtf16(name, nameLength, &wideName) || !toUtf16(vendor, vendorLength, &wideVendor)) return -2;
  std::lock_guard<std::recursive_mutex> lock(tableLock);
  if (auto* slot = find(wideName, wideVendor)) {
    slot->reset();
    save();
  }
  return 0;
}

bool NxclFindApplication(const char* name, std::int32_t nameLength, const char* vendor, std::int32_t vendorLength,
                         NxclAppRecord* out) {
  std::u16string wideName, wideVendor;
  if (!toUtf16(name, nameLength, &wideName) || !toUtf16(vendor, vendorLength, &wideVendor)) return false;
  std::lock_guard<std::recursive_mutex> lock(tableLock);
  auto* slot = find(wideName, wideVendor);
  if (!slot) return false;
  // Copied while the lock is held, so the caller's record stays valid when the slot is later
  // replaced or reset.
  if (out) *out = **slot;
  return true;
}

std::int32_t NxclApplyApplicationSettings(const char* name, std::int32_t nameLength, const char* vendor,
                                          std::int32_t vendorLength) {
  NxclAppRecord record;
  // An application that is not registered leaves the events and the running kind as they were.
  if (!NxclFindApplication(name, nameLength, vendor, vendorLength, &record)) return -10;
  // Only a resident application follows calls to their end (event 321).
  setTelephonyEvents(record.kind, record.resident == 1 || record.resident == 2);
  // The application's kind for the VM (its encoding, its classes) and the GUI.
  quor::NAppSetApplicationKind(record.kind);
  return 0;
}

std::int32_t NxclResetApplicationSettings(std::int32_t) {
  // Must come before the kind is set to 0: the running kind selects the library, and in the other
  // order a kind 1 application's events would stay on.
  setTelephonyEvents(quor::NAppGetApplicationKind(), false);
  quor::NAppSetApplicationKind(0);
  return 0;
}
