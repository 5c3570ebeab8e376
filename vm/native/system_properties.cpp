#include "vm/native/system_properties.h"

#include <cstring>

#include "vm/support/vm_fatal.h"
#include "vm/support/vm_printf.h"
#include "vm/support/vm_utf.h"

namespace quor {

namespace {

struct BuiltInProperty {
  const char* name;
  const char* value;
};

constexpr BuiltInProperty kBuiltInProperties[] = {
    {"microedition.configuration", "CLDC-1.1"},
    {"microedition.platform", "j2me"},
    {"microedition.locale", "ja-JP"},
    {"microedition.encoding", "ISO-8859-1"},
    {"UTF_8_InternalEncodingName", "UTF8"},
    {"LATIN1_InternalEncodingName", "ISO8859_1"},
    {"_8859_1_InternalEncodingName", "ISO8859_1"},
    {"ISO_8859_1_InternalEncodingName", "ISO8859_1"},
    {"LATIN2_InternalEncodingName", "ISO8859_2"},
    {"_8859_2_InternalEncodingName", "ISO8859_2"},
    {"ISO_8859_2_InternalEncodingName", "ISO8859_2"},
    {"LATIN3_InternalEncodingName", "ISO8859_3"},
    {"_8859_3_InternalEncodingName", "ISO8859_3"},
    {"ISO_8859_3_InternalEncodingName", "ISO8859_3"},
    {"LATIN4_InternalEncodingName", "ISO8859_4"},
    {"_8859_4_InternalEncodingName", "ISO8859_4"},
    {"ISO_8859_4_InternalEncodingName", "ISO8859_4"},
    {"_8859_5_InternalEncodingName", "ISO8859_5"},
    {"ISO_8859_5_InternalEncodingName", "ISO8859_5"},
    {"_8859_6_InternalEncodingName", "ISO8859_6"},
    {"ISO_8859_6_InternalEncodingName", "ISO8859_6"},
    {"_8859_7_InternalEncodingName", "ISO8859_7"},
    {"ISO_8859_7_InternalEncodingName", "ISO8859_7"},
    {"_8859_8_InternalEncodingName", "ISO8859_8"},
    {"ISO_8859_8_InternalEncodingName", "ISO8859_8"},
    {"LATIN5_InternalEncodingName", "ISO8859_9"},
    {"_8859_9_InternalEncodingName", "ISO8859_9"},
    {"ISO_8859_9_InternalEncodingName", "ISO8859_9"},
    {"LATIN7_InternalEncodingName", "ISO8859_13"},
    {"_8859_13_InternalEncodingName", "ISO8859_13"},
    {"ISO_8859_13_InternalEncodingName", "ISO8859_13"},
    {"LATIN9_InternalEncodingName", "ISO8859_15"},
    {"_8859_15_InternalEncodingName", "ISO8859_15"},
    {"ISO_8859_15_InternalEncodingName", "ISO8859_15"},
    {"GB2312_InternalEncodingName", "Euc_Cn"},
    {"EUC_CN_InternalEncodingName", "Euc_Cn"},
    {"GB2312_80_InternalEncodingName", "Euc_Cn"},
    {"GB2312_1980_InternalEncodingName", "Euc_Cn"},
    {"EUCCN_InternalEncodingName", "Euc_Cn"},
    {"BIG5_InternalEncodingName", "Big5"},
    {"UTF_16_InternalEncodingName", "UTF16"},
    {"UTF_16BE_InternalEncodingName", "UTF16BE"},
    {"UTF_16LE_InternalEncodingName", "UTF16LE"},
    {"microedition.profiles", "MIDP-2.0"},
    {"Platform", "Ombrel [micro]"},
    {"SHIFT_JIS_InternalEncodingName", "SJIS"},
    {"Quor.sip.imsswitchsetting", "true"},
    {"microedition.m3g.version", "1.1"},
    {"microedition.location.version", "1.0"},
    {nullptr, nullptr},
};

PlatformPropertyGetString platformSource = nullptr;

// Static data of the program: the key in UTF-16 first, then the answer in UTF-8.
alignas(4) std::uint8_t propertyBuffer[kPropertyBufferBytes];
bool propertyBufferReady = false;

const char kEmptyValue[] = "";

}  // namespace

void setPlatformPropertySource(PlatformPropertyGetString source) { platformSource = source; }

void initPropertyBuffer() {
  std::memset(propertyBuffer, 0, sizeof propertyBuffer);
  propertyBufferReady = true;
}

const char* lookupBuiltInProperty(const char* key) {
  if (!key) return nullptr;
  std::size_t length = std::strlen(key);
  for (const BuiltInProperty& property : kBuiltInProperties) {
    if (!property.name) continue;
    if (std::strlen(property.name) == length && std::memcmp(property.name, key, length) == 0) return property.value;
  }
  return nullptr;
}

const char* lookupSystemProperty(const char* key) {
  if (!key) return nullptr;
  if (!*key) return kEmptyValue;
  if (!propertyBufferReady) initPropertyBuffer();
  auto* units = reinterpret_cast<std::uint16_t*>(propertyBuffer);
  std::int32_t keyUnits = 0;
  std::int32_t pendingLead = 0;
  std::int32_t errors = 0;
  vmUtf8ToUtf16(reinterpret_cast<const std::uint8_t*>(key), 0, static_cast<std::int32_t>(std::strlen(key)), units, 0,
                kPropertyKeyUnits, &keyUnits, &pendingLead, &errors, 0);
  std::int32_t valueLength = 0;
  const std::uint16_t* value = platformSource ? platformSource(units, keyUnits, &valueLength) : nullptr;
  if (!value) return lookupBuiltInProperty(key);
  std::int32_t bytes = 0;
  if (vmUtf16ToUtf8(value, 0, valueLength, propertyBuffer, 0, kPropertyBufferBytes - 1, &bytes, &errors, 0) < 0) {
    consolePrintf("RkPropertyGetString() returned too large string.\n");
    vmFatalError("bufferOverflow");
  }
  propertyBuffer[bytes] = 0;
  return reinterpret_cast<const char*>(propertyBuffer);
}

}  // namespace quor
