// Property and option answers, the platform information record and the pre-check
// result file (see handset_properties.h).
#include "vmhost/handset_properties.h"

#include <atomic>
#include <cstring>
#include <string>

#include "vmhost/host_notices.h"
#include "vmhost/properties_keymap.h"
#include "vmhost/vm_life_cycle.h"
#include "vm/native/system_properties.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/whole_files.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_options.h"

namespace quor {

namespace {

// Answers the VM's property and option lookups, and keeps the platform information record and the
// pre-check result. A lookup narrows the UCS-2 key to bytes, finds a byte string for it and widens
// that into a static buffer, so the caller must use or copy the answer before the next lookup of
// the same kind. Property keys pass through the encoding rule, the installed device getters and
// the property table in that order, while option keys go straight to the option table. The
// pre-check result must be loaded from its file before it is asked for; until then it reads -2.
constexpr std::int32_t kResultBufferBytes = 256;
constexpr std::int32_t kKeyBytes = 255;
// 127 characters and the terminator make 128 units of 2 bytes, which fills the 256-byte buffer
// exactly. Raising this means raising kResultBufferBytes too.
constexpr std::int32_t kAnswerUnits = 127;

// Several keys may share one property: both javasetting.volume keys map to JavaVolume, so one
// getter serves both.
struct NamedProperty {
  const char* key;
  HandsetProperty property;
};

// Lookup order of the device layer's getters.
constexpr NamedProperty kHandsetProperties[] = {
    {"nxcl.system.mannermode", HandsetProperty::MannerModeNxcl},
    {"cvcl.system.silentmode", HandsetProperty::MannerModeCvcl},
    {"nxcl.system.offlinemode", HandsetProperty::OfflineMode},
    {"nxcl.system.javasetting.volume", HandsetProperty::JavaVolume},
    {"cvcl.system.javasetting.volume", HandsetProperty::JavaVolume},
    {"nxcl.system.javasetting.vibration", HandsetProperty::JavaVibrationNxcl},
    {"cvcl.system.javasetting.vibration", HandsetProperty::JavaVibrationCvcl},
    {"nxcl.system.wakeupmode", HandsetProperty::WakeupMode},
    {"cvcl.system.wakeupmode", HandsetProperty::WakeupMode},
    {"quor.system.push_history", HandsetProperty::PushHistory},
    {"quor.system.resumemode", HandsetProperty::ResumeMode},
    {"quor.network.configuration", HandsetProperty::NetworkConfiguration},
    {"quor.supports.transmissionrate", HandsetProperty::SupportsTransmissionRate},
    {"nxcl.supports.subdisplay", HandsetProperty::SupportsSubDisplay},
    {"nxcl.supports.subdisplay.dualdraw", HandsetProperty::SubDisplayDualDraw},
    {"nxcl.supports.external_storage", HandsetProperty::SupportsExternalStorage},
    {"nxcl.supports.barcode", HandsetProperty::SupportsBarcode},
    {"nxcl.supports.irda", HandsetProperty::SupportsIrda},
    {"quor.supports.irsimple", HandsetProperty::IrSimple},
    {"quor.supports.maxobexsize", HandsetProperty::MaxObexSize},
    {"nxcl.supports.remote_control", HandsetProperty::SupportsRemoteControl},
    {"nxcl.supports.voice_recognition", HandsetProperty::SupportsVoiceRecognition},
    {"nxcl.system.display.colordepth", HandsetProperty::ColorDepth},
    {"nxcl.supports.msensor", HandsetProperty::SupportsMotionSensor},
    {"nxcl.supports.tv", HandsetProperty::SupportsTv},
    {"nxcl.supports.tv_reserve", HandsetProperty::TvReserve},
    {"nxcl.supports.karaoke", HandsetProperty::SupportsKaraoke},
    {"nxcl.system.btvisibilitysetting", HandsetProperty::BtVisibilitySetting},
    {"nxcl.system.btjavasetting", HandsetProperty::BtJavaSetting},
    {"nxcl.system.btswitchsetting", HandsetProperty::BtSwitchSetting},
    {"microedition.platform", HandsetProperty::Platform},
    {"microedition.locale", HandsetProperty::Locale},
};

HandsetPropertyServices standIn;
// Not owned: the installed object must outlive every lookup that may use it.
std::atomic<HandsetPropertyServices*> installed{nullptr};

// The key as 8-bit text, then the answer in UCS-2; shared by every request.
alignas(4) char propertyBuffer[kResultBufferBytes];
// Separate from propertyBuffer, so an option lookup leaves the last property answer intact.
alignas(4) char optionBuffer[kResultBufferBytes];

VM_BSS omPlatformInfo platformInfo;
// Loaded by the manager before the VM starts, so not part of the VM's reset sections.
std::atomic<std::int32_t> precheckResult{-2};

// Keeps the low byte of every character, at most 255.
const char* narrowKey(const std::uint16_t* key, std::int32_t length, char* buffer) {
  // The buffer needs 256 bytes: a 300-character key is cut to 255 and the terminator goes to index
  // 255. A negative length copies nothing and gives an empty key.
  if (length > kKeyBytes) length = kKeyBytes;
  for (std::int32_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(key[i] & 0xFF);
  buffer[length < 0 ? 0 : length] = 0;
  return buffer;
}

// Widens the answer byte by byte behind the key, at most 127 characters, terminated.
const std::uint16_t* widenAnswer(const char* value, char* buffer, std::int32_t* length) {
  auto* units = reinterpret_cast<std::uint16_t*>(buffer);
  std::int32_t n = 0;
  // The cast to unsigned char prevents sign extension: byte 0x83 becomes unit 0x0083, not 0xFF83.
  // Bytes are not decoded, so a two-byte character yields two units.
  for (; value[n] && n < kAnswerUnits; ++n) units[n] = static_cast<unsigned char>(value[n]);
  units[n] = 0;
  *length = n;
  return units;
}

const char* handsetAnswer(const char* key) {
  // Compares just the 21 characters of the name, so longer keys that start with it match as well.
  // An application kind other than 1 or 2 ends the lookup with null, without asking the tables.
  if (std::strncmp(key, "microedition.encoding", 21) == 0) {
    switch (NAppGetApplicationKind()) {
      case 1: return "SJIS";
      case 2: return "UTF_8";
      default: return nullptr;
    }
  }
  HandsetProperty property;
  if (handsetPropertyOf(key, &property)) {
    // One read of the atomic serves both the null test and the call, so a concurrent change of
    // services cannot come between them.
    HandsetPropertyServices* services = installed;
    // A getter that returns null does not end the search; the key goes on to the table lookup
    // below.
    if (const char* value = (services ? services : &standIn)->get(property)) return value;
  }
  return RkPropertyTableLookup(key);
}

}  // namespace

void SetHandsetPropertyServices(HandsetPropertyServices* services) { installed = services; }

// Leaves *property unwritten when no key matches, so callers may read it only after true.
bool handsetPropertyOf(const char* key, HandsetProperty* property) {
  for (const NamedProperty& p : kHandsetProperties) {
    if (std::strcmp(p.key, key) == 0) {
      *property = p.property;
      return true;
    }
  }
  return false;
}

const std::uint16_t* RkPropertyGetString(const std::uint16_t* key, std::int32_t keyLength, std::int32_t* valueLength) {
  *valueLength = 0;
  if (!key) return nullptr;
  // The key is kept in its own copy: the answer overwrites the buffer.
  char narrowed[kKeyBytes + 1];
  const char* value = handsetAnswer(narrowKey(key, keyLength, narrowed));
  return value ? widenAnswer(value, propertyBuffer, valueLength) : nullptr;
}

const std::uint16_t* RkOptionGetString(const std::uint16_t* key, std::int32_t keyLength, std::int32_t* valueLength) {
  *valueLength = 0;
  if (!key) return nullptr;
  char narrowed[kKeyBytes + 1];
  const char* value = RkOptionLookup(narrowKey(key, keyLength, narrowed));
  return value ? widenAnswer(value, optionBuffer, valueLength) : nullptr;
}

void omProperties_install() {
  setPlatformPropertySource(&RkPropertyGetString);
  setPlatformOptionSource(&RkOptionGetString);
}

const omPlatformInfo* omPlatformInfo_get() {
  static constexpr std::uint16_t kUnknown[] = {'U', 'N', 'K', 'N', 'O', 'W', 'N'};
  // Filled once per setting of the ready flag. The numbers are zeroed, but a text that is already
  // set is kept.
  if (!omVmState().platformInfoReady) {
    platformInfo.profileType = 0;
    platformInfo.startupType = 0;
    if (!platformInfo.vendorName) platformInfo.vendorName = "UNKNOWN";
    if (!platformInfo.vendorVersion) platformInfo.vendorVersion = "UNKNOWN";
    for (const char*& text : platformInfo.profileVersions)
      if (!text) text = "UNKNOWN";
    // The record keeps pointers to kUnknown, which is why that array is static. It has no
    // terminator, so readers must go by the length of 7.
    for (omPlatformText* text : {&platformInfo.vmVersion, &platformInfo.vmInformation, &platformInfo.vmDetail})
      if (!text->chars) *text = omPlatformText{kUnknown, 7};
    omVmState().platformInfoReady = 1;
  }
  return &platformInfo;
}

// The name need not be NUL-terminated. A negative length is refused before the string is built,
// since the cast to size_t would turn it into a huge size. The file holds the 4 raw bytes of the
// result, as PrecheckUtilLoad reads them.
bool PrecheckUtilSave(const char* fileName, std::int32_t nameLength, std::int32_t result) {
  // The old result stays whole unless the new one is written in full.
  bool saved = nameLength >= 0 &&
               PsaiWholeFileWriteBesideThenRename(std::string(fileName, static_cast<std::size_t>(nameLength)), &result, 4,
                                                  PsaiFileKind::kApplicationFile);
  if (saved) {
    nxc_printf("PrecheckUtil: save OK. result = %d\n", result);
  } else {
    nxc_printf("PrecheckUtil: save NG.\n");
  }
  return saved;
}

std::int32_t PrecheckUtilLoad(const char* fileName, std::int32_t nameLength) {
  // Reset first, so that a failed open or short read cannot leave the result of an earlier file in
  // force.
  precheckResult = -2;
  std::int32_t fd = PsaiFileOpen(fileName, nameLength, PSAI_FILE_READ, PsaiFileKind::kApplicationFile);
  bool loaded = false;
  if (fd >= 0) {
    std::int32_t value = 0;
    // Fewer than 4 bytes count as not loaded, and the partly filled value is dropped.
    loaded = PsaiFileRead(fd, &value, 4) == 4;
    PsaiFileClose(fd);
    if (loaded) precheckResult = value;
  }
  nxc_printf("PrecheckUtil: load %s. result = %d\n", loaded ? "OK" : "NG", precheckResult.load());
  return loaded ? 1 : 0;
}

// The id is merely logged: the answer is that of the last PrecheckUtilLoad, whichever application
// it was for.
std::int32_t RkPrecheckValidateApplication(std::int32_t applicationId) {
  std::int32_t result = precheckResult;
  nxc_printf("RkPrecheckValidateApplication(%d) => %d\n", applicationId, result);
  return result;
}

}  // namespace quor
